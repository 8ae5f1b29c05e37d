#pragma once
// File services of the data folders. Names are bare and matched without regard to letter case.

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_handle.hpp"

namespace ri3 {

struct Game;

// The face profile the face shape board writes and the shaded face reads back (in the face folder).
inline constexpr std::string_view kFaceFileName = "FACE.DAT";

// Where a run's files are. The data files are read from `data`; FACE.DAT is written to `face` and read back
// from there (the folder is made when it is not there yet). The entry sets them; nothing uses the process's
// current directory.
struct DataFolders {
  std::filesystem::path data;
  std::filesystem::path face;
  // The folders the entry looked in for the data files, in order; empty when the user named the data folder.
  std::vector<std::filesystem::path> searched = {};
  // The folder `face` is made in (empty: the deepest part of `face` that is there). Every folder below it
  // down to `face`, and `face` itself, must be the user's own, so that nobody else can send FACE.DAT
  // elsewhere.
  std::filesystem::path faceBase = {};
};

// A file this run wrote, kept open: reading it back reads what this run wrote, whatever has taken its name
// since (another run writing the same file at the same time, say).
struct WrittenFile {
  std::filesystem::path folder;
  std::string name;
  FileHandle file;
};

// What kind of thing a file's mode says it is, for messages: "a folder", "a FIFO", "a character device", ...
std::string FileKindName(unsigned mode);

// The lines a start-up stop adds under its message to say where the data files were looked for ("Looked in
// A", "and in B"), none when the user named the data folder. A path too long for `width` keeps its end.
std::vector<std::string> LookedInLines(const DataFolders& folders, std::size_t width);

// The ordinary file in `folder` whose name equals `name` ignoring ASCII case (an exact match wins).
std::optional<std::filesystem::path> FindFile(const std::filesystem::path& folder, std::string_view name);

// Whether the named ordinary file is in `folder`. Directories never count.
bool FileExists(const std::filesystem::path& folder, std::string_view name);

// FileExists for many names of one folder (the start-up checks): the folder is listed once, at the first
// name that is not there in the letter case asked for, and that listing serves the names after it.
class FolderSearch {
 public:
  explicit FolderSearch(std::filesystem::path folder);
  bool FileExists(std::string_view name);

 private:
  std::filesystem::path folder_;
  bool listed_ = false;
  std::vector<std::string> names_;
};

// What has the name in `folder` when it is not an ordinary file ("a folder", "a FIFO", ...); nothing when
// the name is an ordinary file or not there at all.
std::optional<std::string> NonOrdinaryEntry(const std::filesystem::path& folder, std::string_view name);

// Why FileExists finds no such file in `folder`, when there is more to say than that it is not there: what
// has the name instead ("It is a FIFO, not an ordinary file."), or why the folder cannot be looked into
// ("The folder /x cannot be read: permission denied.").
std::optional<std::string> WhyNotFound(const std::filesystem::path& folder, std::string_view name);

// A file read in another letter case than asked (BOARD1c.SPR asked as BOARD1C.SPR), remembered for the run:
// looked at first the next time the name is asked, after the name as asked, so that the folder is listed
// again only when it is no longer an ordinary file there.
struct FoundName {
  std::filesystem::path folder;
  std::string asked;
  std::string found;
};

struct FileData {
  std::vector<std::uint8_t> bytes;  // at most the bytes asked for
  std::uintmax_t length = 0;        // the whole file's length
  bool whole() const { return length <= bytes.size(); }
};

// Why a file could not be read: `missing` when there is nothing of that name, otherwise `reason` says why
// ("permission denied", "not an ordinary file (a FIFO)", "I/O error", ...).
struct ReadFailure {
  bool missing = false;
  std::string reason;
};

// The system calls the readers make, so that a test can make any one of them fail. Each returns what the
// call of that name returns (stat, open, fstat, pread) and sets errno the same way.
struct ReadCalls {
  int (*lookAt)(const char* path, struct stat* info);
  int (*open)(const char* path, int flags);
  int (*lookAtOpen)(int file, struct stat* info);
  long (*readAt)(int file, void* into, unsigned long count, long long at);
};

// The real calls.
const ReadCalls& SystemReadCalls();

// Reads up to maxBytes from the start of the ordinary file at `path` (a symbolic link to one is followed).
// Anything else in its place (a folder, a FIFO, a device, a file whose contents exceed its stated size, as
// under /proc) is refused without being read, and nothing waits for a writer. Reads no more than maxBytes,
// whatever the file's size. Returns the failure, if any.
std::optional<ReadFailure> ReadOrdinaryFile(const std::filesystem::path& path, std::size_t maxBytes,
                                            FileData& data, const ReadCalls& calls = SystemReadCalls());

// Opens a file of `folder` for reading (traced as "open NAME"), reads up to maxBytes from its start (the
// most its kind of file can use) and closes it. A missing file is "File not found"; one that is there but
// cannot be read, "Cannot read file" with the reason. A file this run wrote (Game::written) is read back
// through its own descriptor; one found in another letter case is remembered (Game::foundNames).
FileData ReadFileIn(Game& game, const std::filesystem::path& folder, std::string_view name,
                    std::size_t maxBytes, const ReadCalls& calls = SystemReadCalls());
// The same for a file of the data folder.
FileData ReadDataFile(Game& game, std::string_view name, std::size_t maxBytes);

// The numeric value of a text the way the game reads numbers: leading blanks skipped, then an optional sign,
// digits and decimal point; anything else ends the number (no number at all gives 0).
double NumericValue(std::string_view text);
// NumericValue brought to the nearest integer, halves to even.
long RoundedValue(std::string_view text);

// Reads the lines and numbers of a text file with the game's rules.
class TextReader {
 public:
  TextReader(std::string name, std::vector<std::uint8_t> bytes);
  // The bytes read of a file. When the file goes on beyond them (it is larger than its kind can be), reading
  // past them is "Bad data file" rather than "Input past end of file".
  TextReader(std::string name, FileData file);

  // One line: up to the next CR (its LF consumed), NUL bytes dropped, blanks before the first other character
  // skipped; a comma ends the text early. At the end of the file: "Input past end of file".
  std::string ReadLine();
  // One number: blanks and line ends before it skipped; it ends at a blank, comma or line end.
  double ReadNumber();
  bool AtEnd() const { return pos_ >= bytes_.size(); }

 private:
  [[noreturn]] void PastEnd() const;
  std::string name_;
  std::vector<std::uint8_t> bytes_;
  bool cutShort_ = false;
  std::size_t pos_ = 0;
};

// Opens `folder` to write files into, making what is missing of it, each folder for the user alone. From
// `base` down (from the deepest part of the path that is there when `base` is empty or not above it) every
// folder and every symbolic link on the way must be the user's own: another user's link or folder cannot
// send a file into their folder, or, for root, anywhere. A failure is a "Cannot write file" error report
// "NAME: why" (`name` the file to be written there).
FileHandle OpenOwnFolderFor(const std::filesystem::path& folder, const std::filesystem::path& base,
                            std::string_view name);

// A text file of `folder` written whole when it is closed: the old file is replaced only by a complete new
// one, and every failure is an error report. A name present in another letter case is replaced, not doubled.
// A missing folder is made for the user alone; the folder must be the user's own (DataFolders::faceBase
// says from where down when it is the face folder). The file written is kept in Game::written.
class TextWriter {
 public:
  TextWriter(Game& game, std::filesystem::path folder, std::string name);
  void Write(std::string_view text) { text_ += text; }
  void Close();

 private:
  Game& game_;
  std::filesystem::path folder_;
  std::string name_;
  std::string text_;
};

}  // namespace ri3
