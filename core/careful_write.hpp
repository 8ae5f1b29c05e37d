#pragma once
// The one way the program writes a file: the old file is replaced only by a complete new one.

#include <filesystem>
#include <string_view>

namespace ri3 {

// Writes `bytes` as the whole new content of `target`: a complete copy is written beside it, then put in
// its place in one step. Any failure leaves the old file as it was and is a "Cannot write file" error
// report naming `shownName` (the target's path when empty) and the reason.
//
// The copy is an unnamed file of the target's folder where the system has them, otherwise a uniquely named
// one created exclusively (never through a symbolic link); it is flushed to disk before it takes the
// target's place, and the folder after. An existing target keeps its permission bits; a new one gets those
// the process's umask allows. A symbolic link in the target's place is replaced, never followed.
void WriteWholeFile(const std::filesystem::path& target, std::string_view bytes,
                    std::string_view shownName = {});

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

// WriteWholeFile through the given calls.
void WriteWholeFile(const std::filesystem::path& target, std::string_view bytes, std::string_view shownName,
                    const WriteCalls& calls);

}  // namespace ri3
