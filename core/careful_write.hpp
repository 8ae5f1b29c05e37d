#pragma once
// The one way the program writes a file: the old file is replaced only by a complete new one.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/file_handle.hpp"

namespace ri3 {

// The system calls the writer makes, so that a test can make any one of them fail. Each returns what the
// call of that name returns and sets errno the same way.
struct WriteCalls {
  int (*openAt)(int folder, const char* name, int flags, unsigned mode);
  long (*write)(int file, const void* bytes, unsigned long count);
  int (*fsync)(int file);
  int (*fchmod)(int file, unsigned mode);
  int (*close)(int file);
  int (*linkAt)(int fromFolder, const char* from, int toFolder, const char* to, int flags);
  int (*renameAt)(int fromFolder, const char* from, int toFolder, const char* to);
  int (*unlinkAt)(int folder, const char* name, int flags);
};

// The real calls.
const WriteCalls& SystemWriteCalls();

// The new content of one file, written piece by piece into a copy nobody else sees and put in the target's
// place whole by Commit, or never. Every failure is a "Cannot write file" error report naming `shownName`
// (the target's path when empty), the step and the reason; the old file is then left as it was.
//
// The copy is an unnamed file of the target's folder where the system has them (a kill leaves nothing);
// otherwise, or where the unnamed file cannot be given a name, a uniquely named `.NAME.<random>.partial`
// created exclusively and locked while it is written, so that a later write of the same target removes one
// that a killed run left. Only an ordinary file, a symbolic link (replaced, never followed) or nothing may
// stand in the target's place; a folder, device, FIFO or socket there is reported and kept. An existing
// target keeps its permission bits; a new one gets those the process's umask allows.
class CarefulFile {
 public:
  CarefulFile(const std::filesystem::path& target, std::string_view shownName = {},
              const WriteCalls& calls = SystemWriteCalls());
  // The file `name` of a folder already open; the descriptor is the writer's from here on.
  CarefulFile(FileHandle folder, std::string name, std::string_view shownName,
              const WriteCalls& calls = SystemWriteCalls());
  CarefulFile(const CarefulFile&) = delete;
  CarefulFile& operator=(const CarefulFile&) = delete;
  // Without a Commit the copy goes and the old file stays.
  ~CarefulFile();

  void Write(std::string_view bytes);
  // Flushes the copy to disk, puts it in the target's place in one step, then flushes the folder.
  void Commit();
  // Commit, keeping the new file open for reading: what is read through it is what was written, whatever
  // takes the name afterwards.
  FileHandle CommitAndKeep();

 private:
  void Open();
  void Discard() noexcept;
  FileHandle Finish(bool keep);
  [[noreturn]] void Fail(const std::string& what, int errorNumber) const;
  unsigned TargetMode() const;
  void RemoveStaleCopies() const;
  bool CreateUnnamed();
  bool NameUnnamed();
  void CreateNamed();
  void CopyUnnamedToNamed();
  void WriteAll(int file, std::string_view bytes) const;

  const WriteCalls& calls_;
  std::string shown_;
  std::string name_;
  std::string stem_;  // the part of the target's name that its copies' names begin with
  int folder_ = -1;
  int file_ = -1;
  unsigned mode_ = 0;
  bool unnamed_ = false;
  std::string temporary_;  // the named copy, removed unless it took the target's place
};

// The file `name` of the open folder, opened for reading, when it already holds exactly `bytes`: an
// ordinary file of the user's own with no other name (a link in its place, a file owned by another or
// reached by another name is left to CarefulFile to replace). It is flushed to disk with its folder, as a
// new copy would have been, and stays as it is: replacing it by an equal copy would cost the copy's flush,
// most of a run. An empty handle when it is anything else; a failed flush is the writer's "Cannot
// write file" report naming `shownName`.
FileHandle KeepIfUnchanged(int folder, const std::string& name, std::string_view bytes,
                           std::string_view shownName, const WriteCalls& calls = SystemWriteCalls());

// Writes `bytes` as the whole new content of `target` through a CarefulFile.
void WriteWholeFile(const std::filesystem::path& target, std::string_view bytes,
                    std::string_view shownName = {});
void WriteWholeFile(const std::filesystem::path& target, std::string_view bytes, std::string_view shownName,
                    const WriteCalls& calls);

// An output the user names on the command line (a recording, an animation). Where the name leads to a
// stream — a terminal, a pipe or FIFO with a reader, a character device such as /dev/null, or one of the
// process's own descriptors named as /dev/stdout or /dev/fd/N — the bytes are written to it as they come and
// nothing is replaced; a block device or socket is reported; anything else is a CarefulFile.
class OutputFile {
 public:
  explicit OutputFile(const std::filesystem::path& path, std::string_view shownName = {});
  void Write(std::string_view bytes);
  void Commit();
  bool isStream() const { return static_cast<bool>(stream_); }

 private:
  std::string shown_;
  FileHandle stream_;
  std::optional<CarefulFile> file_;
};

void WriteOutputFile(const std::filesystem::path& path, std::string_view bytes,
                     std::string_view shownName = {});

// The stream a user-named output leads to, opened for writing, or nothing when it is a file to be written
// carefully (an ordinary file, a missing name, a symbolic link to either). A FIFO with no reader, a block
// device or a socket is a "Cannot write file" report.
std::optional<FileHandle> OpenOutputStream(const std::filesystem::path& path, std::string_view shownName);

}  // namespace ri3
