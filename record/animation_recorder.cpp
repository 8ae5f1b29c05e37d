#include "record/animation_recorder.hpp"

#include <cstdio>
#include <limits>
#include <new>
#include <string_view>
#include <utility>

#include "core/careful_write.hpp"
#include "core/errors.hpp"
#include "core/translations.hpp"
#include "record/animation_formats.hpp"

namespace ri3 {

AnimationRecorder::AnimationRecorder(int scale, Ending ending) : scale_(scale), ending_(ending) {}

AnimationRecorder::~AnimationRecorder() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void AnimationRecorder::Shown(const Display& display, bool arrow, int x, int y, std::uint64_t micros) {
  Item item;
  {
    std::lock_guard lock(mutex_);
    if (!spares_.empty()) {
      item.frame = std::move(spares_.back());
      spares_.pop_back();
    }
  }
  try {
    if (!item.frame) item.frame = std::make_unique<Display>();
    *item.frame = display;
  } catch (const std::bad_alloc&) {
    item.frame.reset();  // told as a picture that could not be handed over
  }
  item.arrow = arrow;
  item.x = x;
  item.y = y;
  item.micros = micros;
  Push(std::move(item), true);
}

void AnimationRecorder::Start(std::filesystem::path path, std::uint64_t micros) {
  Stop(micros);
  running_ = true;
  Item item;
  item.kind = Item::kStart;
  item.path = std::move(path);
  item.micros = micros;
  Push(std::move(item), false);
}

void AnimationRecorder::Stop(std::uint64_t micros) {
  if (!running_.exchange(false)) return;
  Item item;
  item.kind = Item::kStop;
  item.micros = micros;
  Push(std::move(item), false);
}

void AnimationRecorder::Finish(std::uint64_t micros, std::uint64_t) {
  Stop(micros);
  {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return queue_.empty() && !busy_; });
  }
  // This thread's animation, now that the recorder's thread is idle: lost after its last item, if at all.
  GiveUpIfLost(std::numeric_limits<std::uint64_t>::max());
  std::lock_guard lock(mutex_);
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void AnimationRecorder::Push(Item item, bool picture) {
  {
    std::unique_lock lock(mutex_);
    // Pictures wait when this thread falls far behind, so the copies held stay few.
    if (picture) idle_.wait(lock, [&] { return queue_.size() < kQueueLimit || stop_; });
    try {
      if (picture && !item.frame) throw std::bad_alloc();
      // The thread starts with the first animation: the window's F9 recorder, made with the window, would
      // otherwise start one more thread in every launch, competing with the window's first frame.
      if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
      item.number = pushed_;
      queue_.push_back(std::move(item));
      ++pushed_;
      lock.unlock();
      wake_.notify_one();
      return;
    } catch (...) {
      // What follows an item not handed over is for an animation given up (a start's own is never made).
      if (!lostAt_) lostAt_ = pushed_;
    }
  }
  if (item.kind == Item::kStart) {
    running_ = false;
    Failed(std::make_exception_ptr(std::bad_alloc()), item.path);
  }
}

void AnimationRecorder::GiveUpIfLost(std::uint64_t number) {
  {
    std::lock_guard lock(mutex_);
    if (!lostAt_ || number < *lostAt_) return;
    lostAt_.reset();
  }
  if (!animation_) return;
  animation_.reset();
  Failed(std::make_exception_ptr(std::bad_alloc()), path_);
}

void AnimationRecorder::Run() {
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
    GiveUpIfLost(item.number);
    try {
      Handle(item);
    } catch (...) {
      animation_.reset();
      Failed(std::current_exception(), path_);
    }
    {
      std::lock_guard lock(mutex_);
      try {
        if (item.frame) spares_.push_back(std::move(item.frame));
      } catch (const std::bad_alloc&) {
        // No room to keep the copy for the next picture: it goes.
      }
      busy_ = false;
    }
    idle_.notify_all();
  }
}

void AnimationRecorder::Handle(Item& item) {
  switch (item.kind) {
    case Item::kPicture:
      ComposePicture(*item.frame, item.arrow, item.x, item.y, picture_);
      havePicture_ = true;
      if (animation_) animation_->Show(picture_, item.micros);
      break;
    case Item::kStart:
      path_ = std::move(item.path);  // first: a failure to make the animation is reported with its name
      animation_ = MakeAnimation(AnimationFormatOf(path_), scale_);
      if (havePicture_) animation_->Show(picture_, item.micros);
      break;
    case Item::kStop: {
      if (!animation_) break;
      const auto animation = std::move(animation_);  // this animation ends here, written or not
      const std::vector<std::uint8_t> bytes = animation->Finish(item.micros);
      WriteOutputFile(path_, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
      if (ending_ == Ending::kAnnounce) {
        std::printf("%s\n", path_.c_str());
        std::fflush(stdout);
        if (announce_) announce_(Tr("GIF saved: {1}", {path_.string()}));
      }
      break;
    }
  }
}

void AnimationRecorder::Failed(std::exception_ptr failure, const std::filesystem::path& path) noexcept {
  try {
    std::string what(Tr("the animation could not be made"));
    try {
      std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
      const OutOfMemory report("while making the animation " + path.string());
      what = report.what();
      failure = std::make_exception_ptr(report);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    if (ending_ == Ending::kAnnounce) {
      ReportLine(what);
      if (announce_) announce_(Tr("GIF not saved: {1}", {what}));
      return;
    }
  } catch (...) {
    // No memory even for the report: the failure as it came ("out of memory" at the run's end).
  }
  if (ending_ == Ending::kThrow) {
    std::lock_guard lock(mutex_);
    if (!failure_) failure_ = failure;
  }
}

}  // namespace ri3
