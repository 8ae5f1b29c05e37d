#include "host/pictures_folder.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "tests/support/run_game.hpp"

namespace ri3 {
namespace {

namespace fs = std::filesystem;

struct PicturesCase {
  const char* what;
  const char* userDirs;
  const char* home;
  const char* expected;
};

// What the desktop's own readers of user-dirs.dirs take from it, and the fallback where they take nothing.
TEST(PicturesFolder, TakesXdgPicturesDirAsTheDesktopWritesIt) {
  const PicturesCase cases[] = {
      {"no file", "", "/home/ana", "/home/ana/Pictures"},
      {"under the home folder", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/home/ana", "/home/ana/Bilder"},
      {"a folder of two levels", "XDG_PICTURES_DIR=\"$HOME/media/pics\"\n", "/home/ana",
       "/home/ana/media/pics"},
      {"an absolute folder", "XDG_PICTURES_DIR=\"/srv/photos\"\n", "/home/ana", "/srv/photos"},
      {"a trailing slash", "XDG_PICTURES_DIR=\"/srv/photos/\"\n", "/home/ana", "/srv/photos"},
      {"the desktop's whole file",
       "# This file is written by xdg-user-dirs-update\n"
       "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
       "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
       "XDG_PICTURES_DIR=\"$HOME/사진\"\n"
       "XDG_VIDEOS_DIR=\"$HOME/Videos\"\n",
       "/home/ana", "/home/ana/사진"},
      {"blanks around the =", "  XDG_PICTURES_DIR = \"$HOME/P\"\n", "/home/ana", "/home/ana/P"},
      {"Windows line ends", "XDG_PICTURES_DIR=\"$HOME/P\"\r\nXDG_MUSIC_DIR=\"$HOME/M\"\r\n", "/home/ana",
       "/home/ana/P"},
      {"no line end at the end", "XDG_PICTURES_DIR=\"$HOME/P\"", "/home/ana", "/home/ana/P"},
      {"a quote escaped", "XDG_PICTURES_DIR=\"$HOME/My \\\"Pics\\\"\"\n", "/home/ana",
       "/home/ana/My \"Pics\""},
      {"the last assignment counts", "XDG_PICTURES_DIR=\"$HOME/A\"\nXDG_PICTURES_DIR=\"$HOME/B\"\n",
       "/home/ana", "/home/ana/B"},
      {"a bad line after a good one", "XDG_PICTURES_DIR=\"$HOME/A\"\nXDG_PICTURES_DIR=B\n", "/home/ana",
       "/home/ana/A"},
      // The folder turned off: the home folder itself is where captures must not pile up.
      {"set to the home folder", "XDG_PICTURES_DIR=\"$HOME\"\n", "/home/ana", "/home/ana/Pictures"},
      {"set to the home folder with a slash", "XDG_PICTURES_DIR=\"$HOME/\"\n", "/home/ana",
       "/home/ana/Pictures"},
      {"set to the home folder by its path", "XDG_PICTURES_DIR=\"/home/ana\"\n", "/home/ana/",
       "/home/ana/Pictures"},
      // Lines that are not the pictures folder, or not usable.
      {"commented out", "# XDG_PICTURES_DIR=\"$HOME/x\"\n", "/home/ana", "/home/ana/Pictures"},
      {"another key that begins alike", "XDG_PICTURES_DIRS=\"$HOME/x\"\n", "/home/ana", "/home/ana/Pictures"},
      {"another folder only", "XDG_MUSIC_DIR=\"$HOME/Music\"\n", "/home/ana", "/home/ana/Pictures"},
      {"a relative path", "XDG_PICTURES_DIR=\"Pictures2\"\n", "/home/ana", "/home/ana/Pictures"},
      {"$HOME run into a name", "XDG_PICTURES_DIR=\"$HOMEWORK/x\"\n", "/home/ana", "/home/ana/Pictures"},
      {"no quotes", "XDG_PICTURES_DIR=$HOME/x\n", "/home/ana", "/home/ana/Pictures"},
      {"no closing quote", "XDG_PICTURES_DIR=\"$HOME/x\n", "/home/ana", "/home/ana/Pictures"},
      {"dot segments", "XDG_PICTURES_DIR=\"$HOME/a/../b\"\n", "/home/ana", "/home/ana/b"},
      // Without an absolute home only an absolute folder in the file can be told.
      {"no home", "", "", ""},
      {"a relative home", "", "ana", ""},
      {"no home, $HOME in the file", "XDG_PICTURES_DIR=\"$HOME/P\"\n", "", ""},
      {"no home, an absolute folder", "XDG_PICTURES_DIR=\"/srv/photos\"\n", "", "/srv/photos"},
  };
  for (const PicturesCase& c : cases)
    EXPECT_EQ(PicturesFolder(c.userDirs, c.home), fs::path(c.expected)) << c.what;
}

TEST(PicturesFolder, ReadsTheDesktopsFileFromTheConfigFolder) {
  test::TempDir tmp;
  const fs::path home = tmp.path() / "home", config = tmp.path() / "config";
  fs::create_directories(home / ".config");
  fs::create_directories(config);
  // No file anywhere.
  EXPECT_EQ(CapturesFolder(home, {}), home / "Pictures" / "RI3+");
  test::WriteFile(home / ".config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
  EXPECT_EQ(CapturesFolder(home, {}), home / "Bilder" / "RI3+");
  // XDG_CONFIG_HOME wins when it is absolute: its file, or none at all.
  EXPECT_EQ(CapturesFolder(home, config), home / "Pictures" / "RI3+");
  test::WriteFile(config / "user-dirs.dirs", "XDG_PICTURES_DIR=\"/srv/shots\"\n");
  EXPECT_EQ(CapturesFolder(home, config), fs::path("/srv/shots/RI3+"));
  // A relative one is ignored.
  EXPECT_EQ(CapturesFolder(home, "config"), home / "Bilder" / "RI3+");
  // Something in the file's place that is no file is no file.
  fs::remove(home / ".config/user-dirs.dirs");
  fs::create_directories(home / ".config/user-dirs.dirs");
  EXPECT_EQ(CapturesFolder(home, {}), home / "Pictures" / "RI3+");
  EXPECT_EQ(CapturesFolder({}, {}), fs::path());
}

TEST(PicturesFolder, MadeOnFirstUseAndItsFailureNamed) {
  test::TempDir tmp;
  const fs::path folder = tmp.path() / "home/Pictures/RI3+";
  ASSERT_FALSE(fs::exists(folder.parent_path()));
  MakeCapturesFolder(folder);
  EXPECT_TRUE(fs::is_directory(folder));
  MakeCapturesFolder(folder);  // there already: nothing to do
  EXPECT_TRUE(fs::is_directory(folder));

  test::WriteFile(tmp.path() / "file", "");
  try {
    MakeCapturesFolder(tmp.path() / "file/RI3+");
    ADD_FAILURE() << "a file in the way is no folder";
  } catch (const GameError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::WriteFailed);
    EXPECT_NE(std::string(e.what()).find("cannot open the folder " + (tmp.path() / "file").string() +
                                         ": not a folder"),
              std::string::npos)
        << e.what();
  }
  test::WriteFile(tmp.path() / "RI3+", "");
  EXPECT_THROW(MakeCapturesFolder(tmp.path() / "RI3+"), GameError);
  if (geteuid() != 0) {
    fs::create_directories(tmp.path() / "locked");
    chmod((tmp.path() / "locked").c_str(), 0500);
    try {
      MakeCapturesFolder(tmp.path() / "locked/RI3+");
      ADD_FAILURE() << "a folder that cannot be written to";
    } catch (const GameError& e) {
      EXPECT_NE(std::string(e.what()).find("permission denied"), std::string::npos) << e.what();
    }
    chmod((tmp.path() / "locked").c_str(), 0700);
  }
}

// The captures folder is made as the face's folder is: in a shared home another user's link or folder on
// the way sends no screenshot into their folder (or, for root, anywhere); the user's own link is followed.
// (Another user's entries can be made only by root.)
TEST(PicturesFolder, MustBeTheUsersOwnAllTheWayFromTheHomeFolder) {
  if (geteuid() != 0) GTEST_SKIP() << "making another user's link and folder needs root";
  constexpr uid_t kOther = 4242;
  struct Case {
    const char* what;
    const char* owned;   // made another user's: "" none
    const char* report;  // empty: the folder is made or opened
  };
  const Case cases[] = {
      {"another user's link at Pictures/RI3+", "Pictures/RI3+",
       "the folder HOME/Pictures/RI3+ is not yours (a symbolic link of user 4242)"},
      {"another user's link at Pictures", "Pictures",
       "the folder HOME/Pictures is not yours (a symbolic link of user 4242)"},
      {"another user's folder at Pictures", "Pictures",
       "the folder HOME/Pictures is not yours (it belongs to user 4242)"},
      {"the user's own link at Pictures/RI3+", "", ""},
      {"nothing there yet", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir tmp;
    const fs::path home = tmp.path() / "home", theirs = tmp.path() / "theirs";
    fs::create_directories(home);
    fs::create_directories(theirs);
    const std::string what = c.what;
    const fs::path captures = home / "Pictures/RI3+";
    if (what.find("link at Pictures/RI3+") != std::string::npos) {
      fs::create_directories(captures.parent_path());
      fs::create_directory_symlink(theirs, captures);
    }
    if (what == "another user's link at Pictures") fs::create_directory_symlink(theirs, home / "Pictures");
    if (what == "another user's folder at Pictures") fs::create_directories(home / "Pictures");
    if (*c.owned) {
      ASSERT_EQ(::lchown((home / c.owned).c_str(), kOther, kOther), 0);
      ASSERT_EQ(::chown(theirs.c_str(), kOther, kOther), 0);
    }
    std::string report;
    try {
      MakeCapturesFolder(captures, home);
    } catch (const GameError& e) {
      report = e.what();
    }
    if (*c.report) {
      std::string expected = "Cannot write file: " + captures.string() + ": " + c.report;
      expected.replace(expected.find("HOME"), 4, home.string());
      EXPECT_EQ(report, expected);
      EXPECT_TRUE(fs::is_empty(theirs));
    } else {
      EXPECT_EQ(report, "");
      EXPECT_TRUE(fs::is_directory(captures));
    }
  }
}

// A name is taken when its capture starts: a second capture in the same second never gets it, whether the
// first one's file is written yet (a screenshot) or not (an F9 animation, written when it ends).
TEST(CaptureNames, ANameIsTakenWhenItsCaptureStartsAndNeverAgain) {
  test::TempDir tmp;
  const fs::path& dir = tmp.path();
  const std::string stamp = "ri3plus-20260101-120000";
  CaptureNames names;
  EXPECT_EQ(names.Take(dir, stamp, ".gif"), dir / (stamp + ".gif"));  // its file not written yet
  EXPECT_EQ(names.Take(dir, stamp, ".gif"), dir / (stamp + "-2.gif"));
  test::WriteFile(dir / (stamp + "-3.gif"), "");  // another run's, or one from before
  EXPECT_EQ(names.Take(dir, stamp, ".gif"), dir / (stamp + "-4.gif"));
  EXPECT_EQ(names.Take(dir, stamp, ".png"), dir / (stamp + ".png"));
  fs::create_symlink(dir / "nowhere", dir / (stamp + "-2.png"));  // a link that leads nowhere is there too
  EXPECT_EQ(names.Take(dir, stamp, ".png"), dir / (stamp + "-3.png"));
  EXPECT_EQ(names.Take(dir, "ri3plus-20260101-120001", ".gif"), dir / "ri3plus-20260101-120001.gif");
  // Another run's names are its own: only the files tell it what is taken.
  CaptureNames other;
  EXPECT_EQ(other.Take(dir, stamp, ".gif"), dir / (stamp + ".gif"));
}

TEST(CaptureNames, AFolderThatCannotBeLookedIntoIsAReportNotAnException) {
  test::TempDir tmp;
  const std::string stamp = "ri3plus-20260101-120000";
  struct Case {
    const char* what;
    fs::path folder;
    const char* reason;
  };
  // Two links that lead to each other: no folder at the end of them, even for root.
  fs::create_symlink(tmp.path() / "b", tmp.path() / "a");
  fs::create_symlink(tmp.path() / "a", tmp.path() / "b");
  std::vector<Case> cases = {
      {"a loop of links in the folder's place", tmp.path() / "a", "too many symbolic links"}};
  if (geteuid() != 0) {
    fs::create_directories(tmp.path() / "closed");
    chmod((tmp.path() / "closed").c_str(), 0);
    cases.push_back({"a folder closed with chmod 000", tmp.path() / "closed", "permission denied"});
  }
  for (const Case& c : cases) {
    CaptureNames names;
    try {
      names.Take(c.folder, stamp, ".png");
      ADD_FAILURE() << c.what;
    } catch (const GameError& e) {
      EXPECT_EQ(e.kind(), ErrorKind::WriteFailed) << c.what;
      EXPECT_EQ(std::string(e.what()), "Cannot write file: " + (c.folder / (stamp + ".png")).string() +
                                           ": cannot look into its folder: " + c.reason)
          << c.what;
    }
  }
  chmod((tmp.path() / "closed").c_str(), 0700);
}

}  // namespace
}  // namespace ri3
