#pragma once
// The window's thread in the window tests: something done on a thread of its own after a delay.

#include <chrono>
#include <thread>

namespace ri3::test {

// Runs `what` on a thread of its own after `delay`, as the window's thread would; joined at the end of scope.
class Later {
 public:
  template <typename F>
  Later(std::chrono::steady_clock::duration delay, F what)
      : thread_([delay, what] {
          std::this_thread::sleep_for(delay);
          what();
        }) {}
  ~Later() { thread_.join(); }
  Later(const Later&) = delete;
  Later& operator=(const Later&) = delete;

 private:
  std::thread thread_;
};

}  // namespace ri3::test
