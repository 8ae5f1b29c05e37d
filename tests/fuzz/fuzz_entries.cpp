#include "tests/fuzz/fuzz_entries.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "core/game.hpp"
#include "core/host.hpp"
#include "entry/options.hpp"
#include "gfx/image_files.hpp"
#include "gfx/text_picture.hpp"
#include "record/input_script.hpp"
#include "scenes/shaded_face.hpp"
#include "text/fonts.hpp"
#include "text/text_drawing.hpp"

namespace ri3::fuzz {

namespace {

class QuietHost : public Host {
 public:
  std::int32_t ReadTimeOfDay() override { return ++ticks_ % 86'400; }
  void Wait(std::uint32_t) override {}
  std::int16_t MouseReset(std::int16_t& buttons) override {
    buttons = 2;
    return -1;
  }
  MouseState ReadMouse() override { return {}; }
  std::string DetectAdapter() override { return "VGA"; }
  void Trace(std::string_view, std::string_view) override {}
  void SceneEnded(std::string_view) override {}

 private:
  std::int32_t ticks_ = 0;
};

struct FuzzGame {
  QuietHost host;
  std::unique_ptr<Game> game = std::make_unique<Game>();
  FuzzGame() {
    game->host = &host;
    game->display.EnterGraphicsMode();
  }
};

// One game for the whole process, reading from the scratch folder: only its screen is reset between inputs.
Game& FreshGame() {
  static FuzzGame g;
  g.game->folders = {ScratchFolder(), ScratchFolder()};
  g.game->display.EnterGraphicsMode();
  return *g.game;
}

void WriteScratchFile(const char* name, const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path path = ScratchFolder() / name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || (size != 0 && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0) {
    std::perror(name);
    std::abort();
  }
}

int Word(const std::uint8_t* data, std::size_t size, std::size_t at) {
  return at + 1 < size ? static_cast<std::int16_t>(data[at] | (data[at + 1] << 8)) : 0;
}

// Runs one call; the game's error reports are expected and must name what went wrong.
template <typename F>
void Expecting(F&& call) {
  try {
    call();
  } catch (const GameError& e) {
    if (e.detail().empty()) std::abort();
  }
}

}  // namespace

const std::filesystem::path& ScratchFolder() {
  // Removed when the process ends normally.
  struct Folder {
    std::filesystem::path path;
    ~Folder() {
      std::error_code ec;
      if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
  };
  static Folder scratch;
  if (!scratch.path.empty()) return scratch.path;
  std::string pattern = (std::filesystem::temp_directory_path() / "ri3fuzz.XXXXXX").string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  const char* dir = mkdtemp(buffer.data());
  if (!dir) {
    std::perror("mkdtemp");
    std::abort();
  }
  scratch.path = dir;
  return scratch.path;
}

void PictureFile(const std::uint8_t* data, std::size_t size) {
  WriteScratchFile("PICTURE.SPR", data, size);
  Game& game = FreshGame();
  // Header bytes 1..4 are ignored by the loader: they choose the place, near the edges now and then.
  const int x = Word(data, size, 1) % 700 - 30, y = Word(data, size, 3) % 540 - 30;
  for (int mode = 0; mode <= 6; ++mode) Expecting([&] { DrawPictureFile(game, x, y, "picture.spr", mode); });
  Expecting([&] { DrawPictureFile(game, 0, 0, "PICTURE.SPR", DrawMode::kXor); });
}

void SpriteBankFile(const std::uint8_t* data, std::size_t size) {
  WriteScratchFile("BANK.BSP", data, size);
  Game& game = FreshGame();
  // The bounds are not in the file; take them from the ignored header words, within the game's own sizes.
  const int n = (Word(data, size, 1) & 0x7FFF) % 9000, k = (Word(data, size, 3) & 0x7FFF) % 8;
  SpriteBank bank(n, k);
  bool loaded = false;
  Expecting([&] {
    LoadSpriteBank(game, "BANK.BSP", bank);
    loaded = true;
  });
  if (!loaded) return;
  for (int slot = -1; slot <= k + 1; ++slot)
    for (int mode = 0; mode <= 6; ++mode) {
      const int x = (slot * 37) % 640, y = (slot * 53) % 480;
      Expecting([&] { DrawBankBlock(game, x, y, slot, bank, mode); });
    }
}

void TextPictureFile(const std::uint8_t* data, std::size_t size) {
  WriteScratchFile("BOARD2X.SPR", data, size);
  Game& game = FreshGame();
  for (std::size_t arraySize : {119u, 170u}) {
    std::vector<std::string> lines(arraySize);
    bool read = false;
    Expecting([&] {
      ReadTextPicture(game, "board2x.spr", lines);
      read = true;
    });
    if (!read) continue;
    for (auto place : {std::pair{0, 0}, {600, 450}, {-20, -7}})
      Expecting([&] { DissolveTextPicture(game, place.first, place.second, lines, 0, "BOARD2X.SPR"); });
  }
}

namespace {

// Text in every shape the drawing knows: Latin letters, syllables of one, two and three jamo, fill codes,
// bytes that are not Johab at all, and the input's own last bytes.
void DrawSampleTexts(Game& game, const std::uint8_t* data, std::size_t size) {
  const std::string samples[] = {"MIRAVELLO 3 plus", "\x88\x61\x8B\x61\xB4\x41\xD0\x65",
                                 "\xFF\xFF\x80\x00\x84\x41", std::string("\x00\x7F\x80\xA0", 4)};
  const std::size_t tail = size < 48 ? size : 48;
  const std::string own(reinterpret_cast<const char*>(data + size - tail), tail);
  // Each at a place of its own, at the edges too: drawing is what costs, the glyph bits change no path.
  const std::pair<int, int> places[] = {{0, 0}, {600, 470}, {-12, -9}, {300, 200}};
  for (std::size_t i = 0; i < std::size(samples); ++i)
    DrawText(game, places[i].first, places[i].second, samples[i], 15, 1);
  DrawText(game, 8, 200, own, 9, -1);
}

// The file written as `written`, loaded as `opened` (names match in any letter case), then text drawn.
void FontFile(const char* written, const char* opened, void (*load)(Game&, std::string_view),
              const std::uint8_t* data, std::size_t size) {
  WriteScratchFile(written, data, size);
  Game& game = FreshGame();
  Expecting([&] {
    load(game, opened);
    DrawSampleTexts(game, data, size);
  });
}

}  // namespace

void HangulFontFile(const std::uint8_t* data, std::size_t size) {
  FontFile("HANGUL.FNT", "hangul.fnt", LoadHangulFont, data, size);
}

void LatinFontFile(const std::uint8_t* data, std::size_t size) {
  FontFile("ENGLISH.FNT", "english.fnt", LoadLatinFont, data, size);
}

void FaceFile(const std::uint8_t* data, std::size_t size) {
  WriteScratchFile("FACE.DAT", data, size);
  Game& game = FreshGame();
  Expecting([&] {
    const FaceProfile profile = ReadFaceProfile(game);
    for (int row = 1; row <= kProfileRows; ++row)
      DrawProfileRow(game.display, row, profile[static_cast<std::size_t>(row - 1)]);
  });
}

void InputScript(const std::uint8_t* data, std::size_t size) {
  MouseScript lines;
  try {
    lines = ParseScript(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const ScriptError& e) {
    if (*e.what() == '\0' || e.lineNumber < 1) std::abort();
    return;
  }
  ScriptedMouse mouse(std::move(lines));
  // Reads a millisecond apart at first, then a second apart, so that long waits end too.
  std::uint64_t now = 0;
  for (int read = 0; read < 20000 && !mouse.Finished(); ++read) {
    now += read < 10000 ? 1000 : 1'000'000;
    const MouseState state = mouse.Read(now, [](const std::string& name) {
      if (name.empty()) std::abort();
    });
    if (state.buttons < 0 || state.buttons > 7) std::abort();
  }
  (void)mouse.PendingShots();
}

void CommandLine(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args;
  std::string arg;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.push_back(std::move(arg));
      arg.clear();
    } else {
      arg += static_cast<char>(data[i]);
    }
  }
  if (!arg.empty()) args.push_back(std::move(arg));
  try {
    const Options options = ParseOptions(args);
    if (options.host.clockSeconds < 0 || options.host.clockSeconds >= 86'400) std::abort();
  } catch (const UsageError& e) {
    if (*e.what() == '\0') std::abort();
  }
}

Target TargetNamed(std::string_view name) {
  static constexpr std::pair<std::string_view, Target> kTargets[] = {
      {"picture", PictureFile},        {"bank", SpriteBankFile},      {"text", TextPictureFile},
      {"hangul_font", HangulFontFile}, {"latin_font", LatinFontFile}, {"face", FaceFile},
      {"script", InputScript},         {"command_line", CommandLine},
  };
  for (const auto& [targetName, target] : kTargets)
    if (targetName == name) return target;
  return nullptr;
}

}  // namespace ri3::fuzz
