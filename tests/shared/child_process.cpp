#include "tests/shared/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

extern char** environ;

namespace ri3::test {

namespace {

void Redirect(posix_spawn_file_actions_t& actions, int fd, const Output& output, int pipeWriteEnd) {
  switch (output.to) {
    case Output::To::Inherit:
      break;
    case Output::To::Discard:
      posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_WRONLY, 0);
      break;
    case Output::To::File:
      posix_spawn_file_actions_addopen(&actions, fd, output.file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      break;
    case Output::To::Pipe:
      posix_spawn_file_actions_adddup2(&actions, pipeWriteEnd, fd);
      break;
    case Output::To::Descriptor:
      posix_spawn_file_actions_adddup2(&actions, output.descriptor, fd);
      break;
  }
}

}  // namespace

ChildProcess::ChildProcess(const Launch& launch) {
  if (launch.argv.empty()) return;
  int fds[2] = {-1, -1};
  if (launch.err.to == Output::To::Pipe && pipe2(fds, O_CLOEXEC) != 0) return;
  std::vector<std::string> argv = launch.argv;
  std::vector<char*> cargv;
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  Redirect(actions, 1, launch.out, -1);
  Redirect(actions, 2, launch.err, fds[1]);
  if (!launch.workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, launch.workDir.c_str());
  if (posix_spawn(&pid_, cargv[0], &actions, nullptr, cargv.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  if (fds[1] >= 0) close(fds[1]);
  err_ = fds[0];
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  if (err_ >= 0) close(err_);
}

int ChildProcess::Wait(rusage* usage) {
  if (pid_ <= 0) return -1;
  int status = 0;
  rusage ignored{};
  wait4(pid_, &status, 0, usage ? usage : &ignored);
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int ChildProcess::WaitAtMost(std::chrono::milliseconds limit) {
  if (pid_ <= 0) return -1;
  const auto end = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string ChildProcess::AwaitErrLine(const std::string& text, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    for (std::size_t nl; (nl = buffer_.find('\n')) != std::string::npos;) {
      std::string line = buffer_.substr(0, nl);
      buffer_.erase(0, nl + 1);
      if (line.size() >= text.size() && line.compare(line.size() - text.size(), text.size(), text) == 0)
        return line;
    }
    if (err_ < 0) return "";
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return "";
    pollfd p{err_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char chunk[4096];
    const ssize_t n = read(err_, chunk, sizeof chunk);
    if (n <= 0) return "";
    buffer_.append(chunk, static_cast<std::size_t>(n));
  }
}

}  // namespace ri3::test
