#pragma once
// What the entry sets up before anything else: standard descriptors that are there, and the signals that end
// a run turned into a stop the run makes as a closed window does, its files written.

#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "core/errors.hpp"
#include "core/translations.hpp"

namespace ri3 {

// Descriptors 0, 1 and 2 that are closed are opened on /dev/null (without one, on the root folder, where
// every read and write fails), so no file or display connection the run opens takes their place and no
// report line goes into it.
void OpenClosedStandardDescriptors();

// The name of a signal ("SIGTERM").
std::string SignalName(int signal);

// A signal ended the run: its files are written, and the exit status is 128 + the signal's number.
struct StoppedBySignal : RunEnd {
  explicit StoppedBySignal(int signal) : RunEnd(128 + signal, Tr("stopped by {1}", {SignalName(signal)})) {}
};

// SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2 and SIGALRM are blocked in every thread and read by a
// thread of this object's own (those the process was started with ignored stay ignored); SIGXFSZ and SIGPIPE
// are ignored, so a write past `ulimit -f` or into a closed pipe fails with its reason instead of ending the
// process. Made first thing in main, before any other thread starts (threads inherit the blocked signals).
class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // From now on the first signal calls `stop` with its number, on the watching thread; with no `stop` set, or
  // at a second signal, the process ends at once with 128 + the number (nothing is left to write then, or
  // the player insists).
  void OnSignal(std::function<void(int)> stop);

 private:
  void Watch();

  int signalFd_ = -1, wakeFd_ = -1;
  std::mutex mutex_;
  std::function<void(int)> stop_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace ri3
