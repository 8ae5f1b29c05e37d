/*
 * Producers queue pictures, starts and stops under one mutex, and a worker thread takes them in
 * order. Run pops an item, and Handle works on it outside the lock, so the animations, their paths
 * and the composed picture belong to the worker alone. wake_ tells the worker of new items; idle_
 * tells the producers that one is done. Finish queues the stops and waits for the worker to drain
 * the queue.
 */
#include "host/gif_recorder.hpp"

#include <cstdio>
#include <utility>

#include "core/errors.hpp"
#include "host/host_base.hpp"

namespace ri3 {

// thread_ is declared last, so every member Run touches is constructed before the thread starts.
GifRecorder::GifRecorder(int scale) : scale_(scale), thread_([this] { Run(); }) {}

// Run returns only on an empty queue, so items still queued are handled before the join. An
// animation with no stop queued is dropped unwritten.
GifRecorder::~GifRecorder() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

// The caller must move its pointer in: a reference it kept would raise the count above 1 and make
// a free copy look busy.
std::shared_ptr<Display> GifRecorder::Writable(std::shared_ptr<Display> frame) {
  std::lock_guard lock(mutex_);
  if (frame.use_count() == 1) return frame;
  for (auto& spare : spares_)
    if (spare.use_count() == 1) {
      // The busy copy takes the free one's slot, so spares_ does not grow.
      std::swap(spare, frame);
      return frame;
    }
  if (spares_.size() < kQueueLimit) spares_.push_back(std::move(frame));
  return std::make_shared<Display>();
}

void GifRecorder::Shown(std::shared_ptr<Display> frame, bool arrow, int x, int y, std::uint64_t micros) {
  Item item;
  item.frame = std::move(frame);
  item.arrow = arrow;
  item.x = x;
  item.y = y;
  item.micros = micros;
  Push(std::move(item), true);
}

void GifRecorder::Start(Which which, std::filesystem::path path, std::uint64_t micros) {
  running_ += 1;
  runningMask_ |= 1 << which;
  Item item;
  item.kind = Item::kStart;
  item.which = which;
  item.path = std::move(path);
  item.micros = micros;
  Push(std::move(item), false);
}

// Stopping an animation that is not running does nothing, which lets Finish stop both without
// asking.
void GifRecorder::Stop(Which which, std::uint64_t micros) {
  if (!running(which)) return;
  runningMask_ &= ~(1 << which);
  running_ -= 1;
  Item item;
  item.kind = Item::kStop;
  item.which = which;
  item.micros = micros;
  Push(std::move(item), false);
}

void GifRecorder::Finish(std::uint64_t micros) {
  Stop(kWholeRun, micros);
  Stop(kF9, micros);
  std::unique_lock lock(mutex_);
  // An empty queue is not enough: the last item may still be in Handle. busy_ is set under the
  // same lock as the pop, so no gap shows between the two.
  idle_.wait(lock, [&] { return queue_.empty() && !busy_; });
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void GifRecorder::Push(Item item, bool picture) {
  {
    std::unique_lock lock(mutex_);
    // Pictures wait when this thread falls far behind, so the copies held stay few.
    if (picture) idle_.wait(lock, [&] { return queue_.size() < kQueueLimit || stop_; });
    // Starts and stops skip the wait: with 64 items queued a picture blocks, but a stop goes in as
    // the 65th.
    queue_.push_back(std::move(item));
  }
  wake_.notify_one();
}

void GifRecorder::Run() {
  for (;;) {
    Item item;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
      if (queue_.empty()) return;
      item = std::move(queue_.front());
      queue_.pop_front();
      busy_ = true;
    }
    Handle(item);
    {
      std::lock_guard lock(mutex_);
      item.frame.reset();  // under the lock: the game's thread may reuse the copy from here on
      busy_ = false;
    }
    idle_.notify_all();
  }
}

void GifRecorder::Handle(Item& item) {
  auto& gif = gifs_[item.which];
  switch (item.kind) {
    case Item::kPicture:
      ComposePicture(*item.frame, item.arrow, item.x, item.y, picture_);
      havePicture_ = true;
      // The picture is composed even with no animation running, so that a later start can open
      // with it.
      for (auto& running : gifs_)
        if (running) running->Show(picture_, item.micros);
      break;
    case Item::kStart:
      gif = std::make_unique<GifAnimation>(scale_);
      paths_[item.which] = item.path;
      if (havePicture_) gif->Show(picture_, item.micros);
      break;
    case Item::kStop:
      if (!gif) break;
      try {
        HostBase::WriteAnimation(paths_[item.which], gif->Finish(item.micros));
        if (item.which == kF9) {
          std::printf("%s\n", paths_[item.which].c_str());
          std::fflush(stdout);
        }
      } catch (const std::exception& e) {
        // A failed F9 animation is reported and the run goes on; the first --gif failure is kept
        // for Finish to throw on its caller's thread.
        if (item.which == kF9) {
          ReportLine(e.what());
        } else {
          std::lock_guard lock(mutex_);
          if (!failure_) failure_ = std::current_exception();
        }
      }
      gif.reset();
      break;
  }
}

}  // namespace ri3
