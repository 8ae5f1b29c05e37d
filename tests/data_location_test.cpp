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
#include "tests/shared/child_process.hpp"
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

// The installed data is never written, whoever runs the program and however it was reached: decided by the
// folder itself. As root every permission check passes, so the folder's own bits must say so.
TEST(DataLocation, ThePackagesOrAReadOnlyFolderIsNeverTheFaceFolderHoweverTheProgramWasReached) {
  const Tree t;
  MakeDataFolder(t.installed);
  struct Case {
    const char* what;
    bool given;         // --data names the folder, else the run starts in it
    bool noProgram;     // no /proc: the program's own place unknown
    bool otherProgram;  // the program reached through a hard link (or a copy) elsewhere
  };
  for (const Case c :
       {Case{"--data, the program elsewhere", true, false, true}, Case{"--data, no /proc", true, true, false},
        Case{"started in it, through a hard link", false, false, true},
        Case{"started in it, no /proc", false, true, false}}) {
    Surroundings around = t.Around();
    around.package = t.installed;  // as the package's folder is for the installed program
    if (c.noProgram) around.program.clear();
    if (c.otherProgram) around.program = t.tmp.path() / "elsewhere/bin/ri3plus";
    if (c.given)
      around.given = t.installed;
    else
      around.start = t.installed;
    const DataFolders f = LocateFolders(around);
    EXPECT_EQ(f.data.lexically_normal(), t.installed) << c.what;
    EXPECT_EQ(f.face, t.personal) << c.what;
    EXPECT_EQ(f.faceBase, t.home) << c.what;
  }
  // A folder of the user's own whose bits say it is not to be written (0555, or without search): even
  // for root.
  for (const fs::perms bits : {fs::perms(0555), fs::perms(0644), fs::perms(0500)}) {
    fs::permissions(t.start, bits);
    EXPECT_FALSE(IsOwnWritableFolder(t.start)) << static_cast<unsigned>(bits);
    Surroundings around = t.Around();
    around.given = t.start;
    EXPECT_EQ(LocateFolders(around).face, t.personal) << static_cast<unsigned>(bits);
  }
  fs::permissions(t.start, fs::perms(0755));
  EXPECT_TRUE(IsOwnWritableFolder(t.start));
  // The package's folder is where the install rules put the data set.
  EXPECT_TRUE(PackageDataFolder().is_absolute());
  EXPECT_EQ(
      PackageDataFolder().relative_path().string().substr(
          PackageDataFolder().relative_path().string().size() - std::string(RI3_INSTALL_DATADIR).size()),
      RI3_INSTALL_DATADIR);
}

TEST(DataLocation, TheFaceFolderIsMadeInTheHomeOrXdgFolderAndThatIsItsBase) {
  const Tree t;
  MakeDataFolder(t.installed);
  const DataFolders f = LocateFolders(t.Around());
  EXPECT_EQ(f.face, t.personal);
  EXPECT_EQ(f.faceBase, t.home);
  Surroundings xdg = t.Around();
  xdg.xdgDataHome = (t.tmp.path() / "xdg").string();
  EXPECT_EQ(LocateFolders(xdg).faceBase, t.tmp.path() / "xdg");
  EXPECT_EQ(LocateFolders(xdg).face, t.tmp.path() / "xdg/ri3plus");
  Surroundings own = t.Around();
  MakeDataFolder(t.start);
  own.given = t.start;
  EXPECT_EQ(LocateFolders(own).faceBase, t.start);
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

// In a shared home another user's link or folder on the way to the face folder cannot send FACE.DAT into
// their folder (or, for root, anywhere): the run says why and writes nothing. The user's own link is
// followed. (Another user's entries can be made only by root; the test runs as root in CI.)
TEST(DataLocation, TheFaceFolderMustBeTheUsersOwnAllTheWayFromItsBase) {
  if (geteuid() != 0) GTEST_SKIP() << "making another user's link and folder needs root";
  constexpr uid_t kOther = 4242;
  struct Case {
    const char* what;
    const char* report;  // empty: written into the folder the path leads to
  };
  const Case cases[] = {
      {"another user's link at ri3plus",
       "the folder SHARED/.local/share/ri3plus is not yours (a symbolic link of user 4242)"},
      {"another user's link at .local",
       "the folder SHARED/.local is not yours (a symbolic link of user 4242)"},
      {"another user's folder at .local", "the folder SHARED/.local is not yours (it belongs to user 4242)"},
      {"another user's folder at ri3plus",
       "the folder SHARED/.local/share/ri3plus is not yours (it belongs to user 4242)"},
      {"the user's own link at ri3plus", ""},
      {"nothing there yet", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TestGame g;
    const fs::path shared = g.folder.path() / "shared", theirs = g.folder.path() / "theirs";
    fs::create_directories(shared);
    fs::create_directories(theirs);
    const std::string what = c.what;
    const fs::path local = shared / ".local", face = local / "share/ri3plus";
    if (what == "another user's link at ri3plus" || what == "the user's own link at ri3plus") {
      fs::create_directories(face.parent_path());
      fs::create_directory_symlink(theirs, face);
    }
    if (what == "another user's link at .local") fs::create_directory_symlink(theirs, local);
    if (what == "another user's folder at .local") fs::create_directories(local);
    if (what == "another user's folder at ri3plus") fs::create_directories(face);
    const fs::path owned = what.find(".local") != std::string::npos ? local : face;
    if (what.rfind("another user's", 0) == 0) {
      ASSERT_EQ(::lchown(owned.c_str(), kOther, kOther), 0);
      ASSERT_EQ(::chown(theirs.c_str(), kOther, kOther), 0);
    }
    g.game->folders.face = face;
    g.game->folders.faceBase = shared;
    TextWriter w(*g, face, "FACE.DAT");
    w.Write("face");
    std::string report;
    try {
      w.Close();
    } catch (const GameError& e) {
      report = e.what();
    }
    std::string expected = *c.report ? "Cannot write file: FACE.DAT: " + std::string(c.report) : "";
    if (const auto at = expected.find("SHARED"); at != std::string::npos)
      expected.replace(at, 6, shared.string());
    EXPECT_EQ(report, expected);
    EXPECT_EQ(fs::exists(theirs / "FACE.DAT"), what == "the user's own link at ri3plus");
    if (*c.report) {
      EXPECT_TRUE(g.game->written.empty());
    } else {
      EXPECT_EQ(test::ReadFile(face / "FACE.DAT"), "face");
    }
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

// The real program, copied where no data set is, with no --data, from an empty folder: it names both
// places it looked, on the screen and on stderr, and says what to do.
TEST(DataLocation, TheProgramWithoutDataSaysWhereItLookedAndStops) {
  test::TempDir tmp;
  const fs::path program = tmp.path() / "bin/ri3plus", start = tmp.path() / "start";
  fs::create_directories(program.parent_path());
  fs::create_directories(start);
  fs::copy_file(RI3_BINARY, program);
  const fs::path outPath = tmp.path() / "out", errPath = tmp.path() / "err";
  test::ChildProcess child(test::Launch{
      {program.string(), "--headless"}, start, test::Output::ToFile(outPath), test::Output::ToFile(errPath)});
  ASSERT_TRUE(child.started());
  EXPECT_EQ(child.WaitAtMost(test::kRunTimeLimit), 1);
  const std::string out = test::ReadFile(outPath), err = test::ReadFile(errPath);
  const std::string installed = InstalledDataFolder(program).string();
  EXPECT_NE(
      out.find("  LOGO.SPR not found.\n  Looked in " + installed + "\n  and in " + start.string() + "\n"),
      std::string::npos)
      << out;
  EXPECT_EQ(err, "ri3plus: LOGO.SPR not found. Looked in " + installed + " and in " + start.string() +
                     "; --data FOLDER plays from the folder that holds the data files.\n");
  EXPECT_TRUE(fs::is_empty(start));
}

// The program of a build tree (build/ri3plus) plays from the data set built beside it (build/data) without
// --data, wherever it is started from: headless without a script it reaches the first wait for the mouse,
// and says how to give one.
TEST(DataLocation, TheBuildTreesProgramPlaysFromTheDataBesideIt) {
  test::TempDir tmp;
  EXPECT_EQ(BuildTreeDataFolder(RI3_BINARY), fs::path(RI3_DATA_DIR));
  const test::RunResult r = test::RunRi3({"--headless"}, tmp.path());
  EXPECT_EQ(r.exitCode, kExitStarved) << r.err;
  EXPECT_EQ(r.err,
            "ri3plus: the game is waiting for the mouse, which --headless plays only from a script: give one "
            "with --input FILE\n");
}

}  // namespace
}  // namespace ri3
