#include "entry/options.hpp"

#include <cstdio>
#include <cstdlib>

#include "app/sequence.hpp"
#include "core/files.hpp"
#include "core/game.hpp"
#include "core/translations.hpp"
#include "record/animation_formats.hpp"
#include "record/input_recorder.hpp"
#include "record/input_script.hpp"
#include "record/timed_shots.hpp"

namespace ri3 {

namespace {

// Compares with the character range itself, so the locale plays no part and a negative char is
// simply no digit; std::isdigit would need a cast first.
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

int ParseClock(const std::string& text) {
  // Two digits a field: no sign, no blank.
  const auto field = [&](std::size_t at) {
    return IsDigit(text[at]) && IsDigit(text[at + 1]) ? (text[at] - '0') * 10 + (text[at + 1] - '0') : -1;
  };
  const int h = text.size() == 8 ? field(0) : -1, m = text.size() == 8 ? field(3) : -1,
            s = text.size() == 8 ? field(6) : -1;
  if (text.size() != 8 || text[2] != ':' || text[5] != ':' || h < 0 || h > 23 || m < 0 || m > 59 || s < 0 ||
      s > 59)
    throw UsageError(Tr("--clock wants HH:MM:SS, not '{1}'", {text}));
  return h * 3600 + m * 60 + s;
}

// SECONDS=NAME.png or SCENE+SECONDS=NAME.png; the scene must be one of the run's.
TimedShot ParseShotAt(const std::string& text) {
  const std::optional<TimedShot> shot = ParseTimedShot(text);
  if (!shot)
    throw UsageError(Tr("--shot-at wants SECONDS=NAME.png or SCENE+SECONDS=NAME.png, not '{1}'", {text}));
  if (shot->scene.empty()) return *shot;
  std::string scenes;
  for (const SceneStep& scene : SceneSequence()) {
    if (scene.name == shot->scene) return *shot;
    scenes += (scenes.empty() ? "" : ", ") + std::string(scene.name);
  }
  throw UsageError(Tr("--shot-at: no scene '{1}' (the scenes are {2})", {shot->scene, scenes}));
}

// ".gif or .webp": the animations' extensions, as --animation asks for one.
std::string AnimationExtensions(const Catalogue& texts = UserCatalogue()) {
  std::string text;
  const auto formats = AnimationFormats();
  for (std::size_t i = 0; i < formats.size(); ++i)
    text += std::string(i == 0                    ? ""
                        : i + 1 == formats.size() ? texts.Find(TrLater(" or "))
                                                  : ", ") +
            std::string(formats[i].extension);
  return text;
}

// ".gif an animated GIF, .webp a lossless animated WebP": what each extension makes.
std::string AnimationFormatList(const Catalogue& texts) {
  std::string text;
  for (const AnimationFormat& format : AnimationFormats())
    text += (text.empty() ? "" : ", ") + std::string(format.extension) + " " +
            std::string(texts.Find(format.described));
  return text;
}

// A help text in the catalogue's language with the animations' formats put in for {formats} and
// {extensions}.
std::string HelpText(std::string_view help, const Catalogue& texts) {
  std::string text(texts.Find(help));
  for (const auto& [mark, words] : {std::pair{std::string_view("{formats}"), AnimationFormatList(texts)},
                                    std::pair{std::string_view("{extensions}"), AnimationExtensions(texts)}})
    if (const auto at = text.find(mark); at != std::string::npos) text.replace(at, mark.size(), words);
  return text;
}

using V = const std::string&;

// What a path option wants, as its complaint names it (PathValue translates it).
constexpr std::string_view kAFolder = TrLater("a folder"), kAFileName = TrLater("a file name");

// The synopsis's order. {formats} and {extensions} in a help text stand for the animation formats.
constexpr OptionRow<Options> kOptions[] = {
    {"--data", "DIR",
     TrLater("read the data files from DIR (default: the data installed with the game, then\n"
             "the current folder); FACE.DAT goes there when it is your own writable folder,\n"
             "else to $XDG_DATA_HOME/ri3plus (~/.local/share/ri3plus)"),
     [](Options& o, V v) { o.dataDir = PathValue("--data", kAFolder, v); }},
    {"--headless", "", TrLater("run without a window, on a virtual clock"),
     [](Options& o, V) { o.headless = true; }},
    {"--input", "FILE", TrLater("drive the mouse from a script (move/press/release/click/wait/shot lines)"),
     [](Options& o, V v) { o.inputFile = PathValue("--input", kAFileName, v); }},
    {"--clock", "HH:MM:SS",
     TrLater("headless: the time of day the run starts at (default 12:00:00, or the time a\n"
             "recording given to --input names)"),
     [](Options& o, V v) {
       o.host.clockSeconds = ParseClock(v);
       o.clockGiven = true;
     }},
    {"--shots", "DIR",
     TrLater(
         "where shot lines, scene shots and --shot-at pictures are written (default: the current folder)"),
     [](Options& o, V v) { o.record.shotsDir = PathValue("--shots", kAFolder, v); }},
    {"--scene-shots", "", TrLater("write NN-<Scene>.png at the end of every scene"),
     [](Options& o, V) { o.record.sceneShots = true; }},
    {"--shot-at", "S=NAME.png",
     TrLater("headless: write NAME.png once S seconds of program time have passed;\n"
             "SCENE+S=NAME.png counts them from that scene's start (as the trace names it)"),
     [](Options& o, V v) { o.record.shotsAt.push_back(ParseShotAt(v)); }},
    {"--trace", "", TrLater("write trace lines on standard error: t=<seconds> <event> <detail>"),
     [](Options& o, V) { o.host.trace = true; }},
    {"--adapter", "CLASS",
     TrLater("the display adapter the start-up checks are told of: VGA, CGA, EGA, MDA, PGA or \"\" (default "
             "VGA)"),
     [](Options& o, V v) { o.host.adapter = v; }},
    {"--no-mouse", "", TrLater("tell the start-up checks that no mouse driver is installed"),
     [](Options& o, V) { o.host.mousePresent = false; }},
    {"--scale", "N", TrLater("window: N times 640x480, 1 to 16 (default: the largest that fits the desktop)"),
     [](Options& o, V v) { o.scale = ParseWhole("--scale", v, 1, 16); }},
    {"--fullscreen", "", TrLater("window: start in desktop fullscreen (Alt+Enter or F11 toggles)"),
     [](Options& o, V) { o.fullscreen = true; }},
    {"--scaling", "crisp|fit",
     TrLater("window: crisp keeps a whole scale while it fills most of the window, fit always\n"
             "fills it (default: what S last chose, else crisp)"),
     [](Options& o, V v) {
       if (v == "crisp") o.scaling = Scaling::kCrisp;
       else if (v == "fit") o.scaling = Scaling::kFit;
       else throw UsageError(Tr("--scaling wants crisp or fit, not '{1}'", {v}));
     }},
    {"--record", "FILE", TrLater("write the run's mouse input to FILE as a script that --input plays back"),
     [](Options& o, V v) { o.record.recordFile = PathValue("--record", kAFileName, v); }},
    {"--gif", "FILE",
     TrLater("write the run as an animation to FILE, in the format its name ends in: {formats}; any other "
             "name as the first"),
     [](Options& o, V v) { o.record.gifFile = PathValue("--gif", kAFileName, v); }},
    {"--animation", "FILE", TrLater("the same, FILE ending in {extensions}"),
     [](Options& o, V v) {
       PathValue("--animation", kAFileName, v);
       if (!HasAnimationExtension(v))
         throw UsageError{
             Tr("--animation wants a file name ending in {1}, not '{2}'", {AnimationExtensions(), v})};
       o.record.animationFile = v;
     }},
    {"--gif-scale", "N", TrLater("the animations at N times 640x480 (1 to 8, default 1)"),
     [](Options& o, V v) { o.record.animationScale = ParseWhole("--gif-scale", v, 1, 8); }},
    HelpOption<Options>(),
    {"--version", "", TrLater("show the version and exit"), [](Options& o, V) { o.version = true; }, "",
     true},
};

}  // namespace

std::span<const OptionRow<Options>> OptionTable() {
  return kOptions;
}

std::string OptionHelp(const OptionRow<Options>& row, const Catalogue& texts) {
  return HelpText(row.help, texts);
}

std::string UsageText(const Catalogue& texts) {
  std::vector<OptionText> rows;
  for (const OptionRow<Options>& row : kOptions)
    rows.push_back({row.name, row.value, OptionHelp(row, texts)});
  return FormatUsage(
      "ri3plus", rows,
      FillIn(texts.Find(TrLater("{1}, the face-building game, for today's desktops.")), {kGameTitle}),
      texts.Find(TrLater(
          "In the window: F11 or Alt+Enter toggles fullscreen, S switches the scaling between crisp and fit\n"
          "(kept for the next runs in ~/.config/ri3plus/window.conf), F12 saves a screenshot, F9 starts and\n"
          "stops an animated GIF, P or Pause pauses the game and goes on, Ctrl+Q or closing the window ends "
          "the\n"
          "run. Pictures go to the RI3+ folder of your pictures folder (XDG_PICTURES_DIR, else ~/Pictures).\n"
          "Without a mouse: the arrow keys move the arrow (held, faster; with Shift, a pixel at a time),\n"
          "Enter or Space clicks, Backspace right-clicks; a gamepad's left stick or d-pad moves it,\n"
          "A clicks, B right-clicks.\n")),
      texts.Find(TrLater("usage:")));
}

Options ParseOptions(const std::vector<std::string>& args) {
  Options o;
  ApplyOptions<Options>(kOptions, args, o);
  return o;
}

void CheckOutputsApart(const RecordSettings& record) {
  namespace fs = std::filesystem;
  std::vector<std::pair<std::string, fs::path>> outputs;
  if (record.recordFile) outputs.push_back({"--record", *record.recordFile});
  if (record.gifFile) outputs.push_back({"--gif", *record.gifFile});
  if (record.animationFile) outputs.push_back({"--animation", *record.animationFile});
  if (record.shotsDir)
    for (const TimedShot& shot : record.shotsAt)
      outputs.push_back({"--shot-at", *record.shotsDir / shot.name});
  // One file however it is named: the same path, the same file (a hard link, a linked folder on the way), or
  // a file not there yet of one name in one folder.
  const auto same = [](const fs::path& a, const fs::path& b) {
    std::error_code ec;
    if (a.lexically_normal() == b.lexically_normal() || fs::equivalent(a, b, ec)) return true;
    return a.filename() == b.filename() && fs::equivalent(a.parent_path(), b.parent_path(), ec);
  };
  for (std::size_t i = 0; i < outputs.size(); ++i)
    for (std::size_t j = i + 1; j < outputs.size(); ++j)
      if (outputs[j].first != outputs[i].first && same(outputs[i].second, outputs[j].second))
        throw UsageError(Tr("{1} and {2} name one file, {3}: one would replace the other",
                            {outputs[i].first, outputs[j].first, outputs[j].second.string()}));
}

void LoadInputScript(Options& options) {
  if (!options.inputFile) return;
  HostConfig& config = options.host;
  // What a recording of many hours holds (a state line is about a dozen bytes); a larger file (or /dev/zero,
  // or a FIFO) is refused without a wait.
  constexpr std::size_t kMaxScriptBytes = 64 << 20;
  const std::string shown = options.inputFile->string();
  FileData file;
  if (const auto failure =
          ReadOrdinaryFile(std::filesystem::absolute(*options.inputFile), kMaxScriptBytes, file))
    throw RunEnd(kExitUsage, Tr("cannot read the input script {1}: {2}", {shown, failure->reason}));
  if (!file.whole())
    throw RunEnd(
        kExitUsage,
        Tr("cannot read the input script {1}: larger than 64 MiB, more than a script can be", {shown}));
  const std::string_view text(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size());
  // A recording replays at the time of day it was made, unless --clock says otherwise.
  if (const auto clock = RecordedStartClock(text); clock && !options.clockGiven) {
    config.clockSeconds = static_cast<int>(*clock / 1'000'000);
    config.clockFractionMicros = static_cast<std::uint32_t>(*clock % 1'000'000);
  }
  try {
    config.script = ParseScript(text);
  } catch (const ScriptError& e) {
    throw RunEnd(e.exitCode(),
                 options.inputFile->string() + ":" + std::to_string(e.lineNumber) + ": " + e.what());
  }
}

}  // namespace ri3
