/*
 * Runs a function in a forked child that has lost write access to a folder or its root privilege,
 * and reports its exit status with a note on how that was done. The changes to mounts and user ids
 * are made after the fork, so they end with the child. Folder permission bits are shared with the
 * parent, which therefore puts the owner's write bit back.
 */
#include "tests/support/read_only_folder.hpp"

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

namespace ri3::test {

namespace fs = std::filesystem;

namespace {

// The stream is closed before it is tested because the text may sit in its buffer until then, and
// a refusal by the kernel would otherwise go unseen.
bool WriteProcFile(const char* path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  out.close();
  return static_cast<bool>(out);
}

// In the child: an empty read-only tmpfs over the folder, seen by this process only.
bool MountReadOnly(const fs::path& folder) {
  // Both ids are read before unshare: in a new user namespace they show as the overflow id until
  // the maps are written.
  const uid_t uid = geteuid();
  const gid_t gid = getegid();
  if (uid == 0) {
    if (unshare(CLONE_NEWNS) != 0) return false;
  } else {
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    // The order matters: without privilege the kernel accepts a gid_map only after setgroups has
    // been denied. Each map holds one id, mapped to itself.
    if (!WriteProcFile("/proc/self/setgroups", "deny") ||
        !WriteProcFile("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
        !WriteProcFile("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1"))
      return false;
  }
  // Makes the mounts private first, so that the one below does not spread to the parent's
  // namespace.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  return mount("ri3test", folder.c_str(), "tmpfs", MS_RDONLY | MS_NOSUID | MS_NODEV, "size=16k") == 0;
}

// In the child: the folder's write bits taken away, and no privilege left to ignore them.
bool DropWriteAccess(const fs::path& folder) {
  std::error_code ec;
  fs::permissions(folder, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove, ec);
  if (ec) return false;
  if (geteuid() != 0) return true;
  constexpr uid_t kNobody = 65534;
  // The user id goes last, since after it the process may no longer change its groups.
  return setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0 && geteuid() == kNobody;
}

}  // namespace

ChildResult InReadOnlyFolder(const fs::path& folder, const std::function<int()>& attempt) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {-1, "no pipe"};
  // Empties the stdio buffers, or the child would inherit unwritten output and could print it a
  // second time.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return {-1, "no child process"};
  if (pid == 0) {
    close(pipeFds[0]);
    // Permission bits are touched only if the mount fails. The report goes into the pipe before
    // the attempt starts, so it arrives even if the attempt crashes.
    const char* how = MountReadOnly(folder)     ? "a read-only file system"
                      : DropWriteAccess(folder) ? "no write permission"
                                                : nullptr;
    const std::string report = how ? how : "the folder could not be made read-only";
    [[maybe_unused]] const auto n = write(pipeFds[1], report.data(), report.size());
    close(pipeFds[1]);
    // _exit keeps the child from running the test process's exit handlers. Status 99 stands for a
    // failed setup, so an attempt should not return it; only the low eight bits of its result
    // reach the parent.
    _exit(how ? attempt() : 99);
  }
  // The parent's copy of the write end must be closed, or the read loop would never see the end of
  // the pipe.
  close(pipeFds[1]);
  std::string how;
  char buffer[128];
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
    how.append(buffer, static_cast<std::size_t>(n));
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // The fallback took the folder's write bits away in the child; they are the test process's to restore.
  std::error_code ec;
  fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add, ec);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, how};
}

// No pipe is needed here: the parent knows from its own user id which way the child ran, and 99
// tells it that dropping the privilege failed.
ChildResult AsUnprivilegedUser(const std::function<int()>& attempt) {
  constexpr uid_t kNobody = 65534;
  const bool root = geteuid() == 0;
  const pid_t pid = fork();
  if (pid < 0) return {-1, "no child process"};
  if (pid == 0) {
    if (root && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(99);
    _exit(attempt());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return {code, code == 99 ? "the privilege could not be dropped"
                : root     ? "as nobody"
                           : "as the user itself"};
}

}  // namespace ri3::test
