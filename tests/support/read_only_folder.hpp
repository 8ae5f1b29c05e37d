#pragma once
// A folder the test process cannot write into, whoever runs it: root writes anywhere, whatever the folder's
// permission bits say, so the folder is made read-only for a child process instead.

#include <filesystem>
#include <functional>
#include <string>

namespace ri3::test {

struct ChildResult {
  int status = -1;  // what `attempt` returned, or -1 when the child did not finish normally
  std::string how;  // how the folder was made read-only, or why it could not be
};

// Runs `attempt` in a child process in which `folder` cannot be written: a read-only file system mounted over
// it in the child's own mount namespace where the system allows one, else the folder's write bits taken away
// and, for root, the child running as the unprivileged user nobody. The test process's own view of the folder
// is left as it was.
ChildResult InReadOnlyFolder(const std::filesystem::path& folder, const std::function<int()>& attempt);

// Runs `attempt` in a child process without privilege: for root, as the user nobody (permission bits hold
// for it as for any user); for anyone else, as themselves. `how` says which.
ChildResult AsUnprivilegedUser(const std::function<int()>& attempt);

}  // namespace ri3::test
