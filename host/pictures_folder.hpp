#pragma once
// Where the window's screenshots (F12) and animations (F9) go: a folder of the game's own in the player's
// pictures folder, as the desktop names it, rather than wherever the game happened to be started from (the
// home folder itself, for a launch from the menu).

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace ri3 {

// The folder of the game's own inside the pictures folder.
inline constexpr std::string_view kCapturesFolderName = "RI3+";

// The player's pictures folder: XDG_PICTURES_DIR as `userDirs` (the text of user-dirs.dirs) sets it,
// "$HOME/..." or an absolute path in double quotes; else home/Pictures. A value that is the home folder
// itself (the desktop's way of turning the folder off), relative or malformed counts as not set. Empty when
// nothing can be told: no absolute home and no absolute folder in the file.
std::filesystem::path PicturesFolder(std::string_view userDirs, const std::filesystem::path& home);

// The user's configuration folder: xdgConfigHome when that is an absolute path (a relative one is ignored, as
// the XDG rules say), else home/.config; empty without either.
std::filesystem::path ConfigFolder(const std::filesystem::path& home,
                                   const std::filesystem::path& xdgConfigHome);

// The folder the captures go to: the pictures folder's kCapturesFolderName, the desktop's user-dirs.dirs read
// from xdgConfigHome when that is an absolute path (a relative one is ignored, as the XDG rules say), else
// from home/.config. Empty without a home to tell it from.
std::filesystem::path CapturesFolder(const std::filesystem::path& home,
                                     const std::filesystem::path& xdgConfigHome);

// CapturesFolder of $HOME and $XDG_CONFIG_HOME.
std::filesystem::path UserCapturesFolder();

// Makes `folder` and every missing folder above it (the first capture does), as the face's folder is made:
// from `home` down every folder and link on the way must be the user's own, so that another user's link in
// a shared home sends no capture into their folder. A failure is a "Cannot write file" error report naming
// the folder and the reason.
void MakeCapturesFolder(const std::filesystem::path& folder, const std::filesystem::path& home);
// MakeCapturesFolder from $HOME.
void MakeCapturesFolder(const std::filesystem::path& folder);

// The names of one run's captures: ri3plus-YYYYMMDD-HHMMSS<extension>, with -2, -3, ... for more in one
// second. A name is taken when its capture starts and never again in the run, whether or not its file is
// there yet (an F9 animation is written only when it ends, and a press meanwhile must not pick its name), and
// never the name of a file already in the folder.
class CaptureNames {
 public:
  // A free name in `folder` (which must be there) for `stamp` ("ri3plus-20260101-120000"). A folder that
  // cannot be looked into is a "Cannot write file" error report naming the file and the reason.
  std::filesystem::path Take(const std::filesystem::path& folder, const std::string& stamp,
                             std::string_view extension);

 private:
  std::set<std::filesystem::path> taken_;
};

}  // namespace ri3
