#include "entry/data_location.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/startup_checks.hpp"
#include "core/errors.hpp"
#include "core/files.hpp"
#include "core/game.hpp"
#include "tests/support/run_game.hpp"
#include "tests/support/test_host.hpp"
#include "text/fonts.hpp"

namespace ri3 {
namespace {

namespace fs = std::filesystem;

// A folder with an empty file of every data file name but those skipped.
void MakeDataFolder(const fs::path& dir, std::size_t skip = 0) {
  fs::create_directories(dir);
  std::vector<std::string> names(kRequiredFiles.begin(), kRequiredFiles.end());
  names.push_back("HANGUL.FNT");
  names.push_back("ENGLISH.FNT");
  for (std::size_t i = skip; i < names.size(); ++i) test::WriteFile(dir / names[i], "");
}

// Rows first..last of the text screen, trailing blanks dropped.
std::vector<std::string> TextRows(const Display& d, int first, int last) {
  std::vector<std::string> rows;
  for (int row = first; row <= last; ++row) {
    std::string text;
    for (int column = 1; column <= kTextColumns; ++column)
      text += static_cast<char>(d.Cell(row, column).character);
    rows.push_back(text.substr(0, text.find_last_not_of(' ') + 1));
  }
  return rows;
}

// An install tree of the default layout: PREFIX/<bindir>/ri3plus and PREFIX/<datadir>, as configured.
struct Tree {
  test::TempDir tmp;
  fs::path prefix = tmp.path() / "prefix";
  fs::path program = prefix / RI3_INSTALL_BINDIR / "ri3plus";
  fs::path installed = prefix / RI3_INSTALL_DATADIR;
  fs::path start = tmp.path() / "start";
  fs::path home = tmp.path() / "home";
  fs::path personal = home / ".local/share/ri3plus";
  Tree() {
    fs::create_directories(program.parent_path());
    fs::create_directories(start);
  }
  Surroundings Around() const { return {std::nullopt, program, start, std::nullopt, home.string()}; }
};

TEST(DataLocation, TheInstalledDataIsFoundFromTheProgramsOwnPlaceWhereverTheTreeIs) {
  const Tree t;
  EXPECT_EQ(InstalledDataFolder(t.program), t.installed.lexically_normal());
  EXPECT_EQ(InstalledDataFolder("/opt/elsewhere/" RI3_INSTALL_BINDIR "/ri3plus"),
            fs::path("/opt/elsewhere/" RI3_INSTALL_DATADIR).lexically_normal());
  EXPECT_EQ(InstalledDataFolder(""), fs::path());
}

TEST(DataLocation, TheFirstFolderWithEveryFileIsPlayedFromAndTheFaceGoesWhereItMay) {
  struct Case {
    const char* what;
    int installedFiles;  // -1: no such folder; 61: all
    int startFiles;
    bool given;             // --data names the starting folder
    bool startIsInstalled;  // started in the installed data folder
    const char* data;       // "installed" or "start"
    const char* face;       // "installed", "start" or "personal"
    std::vector<std::string> searched;
  };
  const std::vector<Case> cases = {
      {"both complete: the installed data",
       61,
       61,
       false,
       false,
       "installed",
       "personal",
       {"installed", "start"}},
      {"nothing installed: the current folder, the user's own",
       -1,
       61,
       false,
       false,
       "start",
       "start",
       {"installed", "start"}},
      {"installed data incomplete, the current folder complete",
       60,
       61,
       false,
       false,
       "start",
       "start",
       {"installed", "start"}},
      {"none complete: the one with more files names what is missing",
       60,
       3,
       false,
       false,
       "installed",
       "personal",
       {"installed", "start"}},
      {"none anywhere: the current folder, as always",
       -1,
       0,
       false,
       false,
       "start",
       "start",
       {"installed", "start"}},
      {"--data wins over a complete installed folder", 61, 61, true, false, "start", "start", {}},
      {"--data names even an empty folder", 61, 0, true, false, "start", "start", {}},
      {"started inside the installed folder: looked in once, and still installed",
       61,
       61,
       false,
       true,
       "installed",
       "personal",
       {"installed"}},
  };
  for (const Case& c : cases) {
    const Tree t;
    if (c.installedFiles >= 0) MakeDataFolder(t.installed, static_cast<std::size_t>(61 - c.installedFiles));
    MakeDataFolder(t.start, static_cast<std::size_t>(61 - c.startFiles));
    Surroundings around = t.Around();
    if (c.startIsInstalled) around.start = t.installed;
    if (c.given) around.given = t.start;
    const auto place = [&](const std::string& which) {
      return which == "installed" ? t.installed : which == "start" ? t.start : t.personal;
    };
    const DataFolders f = LocateFolders(around);
    EXPECT_EQ(f.data.lexically_normal(), place(c.data)) << c.what;
    EXPECT_EQ(f.face.lexically_normal(), place(c.face)) << c.what;
    std::vector<fs::path> searched;
    for (const auto& s : c.searched) searched.push_back(place(s));
    std::vector<fs::path> got;
    for (const auto& s : f.searched) got.push_back(s.lexically_normal());
    EXPECT_EQ(got, searched) << c.what;
  }
}

TEST(DataLocation, NamingTheInstalledFolderStillKeepsTheFaceInTheUsersOwnFolder) {
  const Tree t;
  MakeDataFolder(t.installed);
  Surroundings around = t.Around();
  around.given = t.prefix / "games" / ".." / RI3_INSTALL_DATADIR;  // however it is spelled
  EXPECT_EQ(LocateFolders(around).face, t.personal);
}

TEST(DataLocation, AFolderThatIsNotTheUsersOwnOrNotWritableSendsTheFaceToThePersonalFolder) {
  const Tree t;
  MakeDataFolder(t.start);
  if (geteuid() == 0) {
    // The superuser can write anywhere; the folder of another user is still not theirs.
    ASSERT_EQ(chown(t.start.c_str(), 4242, 4242), 0);
  } else {
    fs::permissions(t.start, fs::perms::owner_read | fs::perms::owner_exec);
  }
  EXPECT_FALSE(IsOwnWritableFolder(t.start));
  EXPECT_EQ(LocateFolders(t.Around()).face, t.personal);
  EXPECT_TRUE(IsOwnWritableFolder(t.home.parent_path()));
  EXPECT_FALSE(IsOwnWritableFolder(t.tmp.path() / "missing"));
  test::WriteFile(t.tmp.path() / "file", "");
  EXPECT_FALSE(IsOwnWritableFolder(t.tmp.path() / "file"));
  fs::permissions(t.start, fs::perms::owner_all);
}

TEST(DataLocation, ThePersonalFolderFollowsXdgDataHomeWhenItIsAbsolute) {
  struct Case {
    std::optional<std::string> xdg, home;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"/x/data", "/home/u", "/x/data/ri3plus"},
      {std::nullopt, "/home/u", "/home/u/.local/share/ri3plus"},
      {"", "/home/u", "/home/u/.local/share/ri3plus"},
      {"relative/data", "/home/u", "/home/u/.local/share/ri3plus"},  // a relative path is ignored
      {"./data", "/home/u", "/home/u/.local/share/ri3plus"},
      {"/x/data", std::nullopt, "/x/data/ri3plus"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PersonalFaceFolder(c.xdg, c.home), fs::path(c.expected))
        << (c.xdg ? *c.xdg : "(unset)") << " " << (c.home ? *c.home : "(unset)");
  // Without a usable $HOME, the account's home folder.
  const fs::path fallback = PersonalFaceFolder(std::nullopt, "relative-home");
  EXPECT_TRUE(fallback.is_absolute()) << fallback;
  EXPECT_EQ(fallback.filename(), "ri3plus");
  EXPECT_EQ(fallback, PersonalFaceFolder(std::nullopt, std::nullopt));
}

TEST(DataLocation, TheFaceFolderIsMadeOnFirstUseForTheUserAlone) {
  test::TestGame g;
  const fs::path face = g.folder.path() / "home/.local/share/ri3plus";
  g.game->folders.face = face;
  TextWriter w(*g, face, "FACE.DAT");
  w.Write("face\r\n");
  w.Close();
  EXPECT_EQ(test::ReadFile(face / "FACE.DAT"), "face\r\n");
  for (const fs::path& made : {face, face.parent_path(), face.parent_path().parent_path()}) {
    struct stat info {};
    ASSERT_EQ(stat(made.c_str(), &info), 0) << made;
    EXPECT_EQ(info.st_mode & 0777, 0700u) << made;
  }
  // A folder in the way of the one to make is an error report naming the file, never a crash.
  test::WriteFile(g.folder.path() / "blocked", "");
  TextWriter blocked(*g, g.folder.path() / "blocked/ri3plus", "FACE.DAT");
  try {
    blocked.Close();
    ADD_FAILURE() << "no error";
  } catch (const GameError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::WriteFailed);
    EXPECT_NE(std::string(e.what()).find("FACE.DAT"), std::string::npos) << e.what();
  }
}

TEST(DataLocation, TheLinesOfWhereTheRunLookedFitTheScreenAndKeepTheEndOfALongPath) {
  DataFolders f;
  EXPECT_TRUE(LookedInLines(f, 78).empty());  // the user named the folder
  f.searched = {"/usr/share/games/ri3plus", "/home/u"};
  EXPECT_EQ(LookedInLines(f, 78),
            (std::vector<std::string>{"Looked in /usr/share/games/ri3plus", "and in /home/u"}));
  f.searched = {"/a/very/long/way/down/" + std::string(80, 'x') + "/the-end"};
  const auto lines = LookedInLines(f, 78);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].size(), 78u);
  EXPECT_EQ(lines[0].substr(0, 13), "Looked in ...");
  EXPECT_EQ(lines[0].substr(lines[0].size() - 8), "/the-end");
}

// The stop's screen when the run looked for its data itself.
TEST(DataLocation, AStartUpStopSaysWhereTheRunLooked) {
  test::TestGame g;
  g.game->display.EnterTextMode();
  std::int16_t buttons = 0;
  g.host.MouseReset(buttons);
  MakeDataFolder(g.folder.path(), 1);  // LOGO.SPR missing
  g.game->folders.searched = {"/usr/share/games/ri3plus", g.folder.path()};
  EXPECT_THROW(RunStartupChecks(*g), StartupStop);
  const std::vector<std::string> rows = TextRows(g.game->display, 3, 7);
  EXPECT_EQ(rows, (std::vector<std::string>{"  Error.", "  LOGO.SPR not found.",
                                            "  Looked in /usr/share/games/ri3plus",
                                            "  and in " + g.folder.path().string(), ""}));
}

TEST(DataLocation, AFontStopSaysWhereTheRunLookedToo) {
  test::TestGame g;
  g.game->folders.searched = {"/usr/share/games/ri3plus", g.folder.path()};
  EXPECT_THROW(LoadFonts(*g, kHangulFontFile, kLatinFontFile), StartupStop);
  const std::vector<std::string> rows = TextRows(g.game->display, 3, 7);
  EXPECT_EQ(rows, (std::vector<std::string>{" Error.", " Font file not found.",
                                            " Looked in /usr/share/games/ri3plus",
                                            " and in " + g.folder.path().string(), ""}));
}

// The real program, with no --data, from an empty folder: it names both places it looked.
TEST(DataLocation, TheProgramWithoutDataSaysWhereItLookedAndStops) {
  test::TempDir tmp;
  const test::RunResult r = test::RunRi3({"--headless"}, tmp.path());
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.out.find("  LOGO.SPR not found.\n  Looked in "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n  and in " + tmp.path().string() + "\n"), std::string::npos) << r.out;
  EXPECT_TRUE(fs::is_empty(tmp.path()));
}

}  // namespace
}  // namespace ri3
