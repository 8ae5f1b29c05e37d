// The data-set builder: reads assets/manifest.txt and its sources and writes the game's picture files, or
// checks a folder of data files against the data set's limits (--help: the options, from the table below).
// Any fault is printed naming its file and ends with status 1; nothing faulty is written.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/data_art.hpp"
#include "tools/data_formats.hpp"
#include "tools/data_labels.hpp"
#include "tools/data_manifest.hpp"
#include "tools/tool_command_line.hpp"

namespace fs = std::filesystem;
using namespace ri3::data;

namespace {

// The stream is binary so that no byte is translated on the way in. A file that cannot be opened
// throws with its path, which the handlers in main print.
std::vector<std::uint8_t> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw BuildError(path.string() + ": cannot be read");
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes only when the bytes differ, so an unchanged file keeps its time and nothing after it rebuilds.
void WriteIfChanged(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  // The existence test comes first because ReadAll throws on a file that cannot be opened, and a
  // first build has no old file to compare with.
  if (fs::exists(path) && ReadAll(path) == bytes) return;
  // The bytes go to a neighbour, such as x.dat.tmp for x.dat, and take the real name by a rename,
  // so the target is never seen half written. The inner block closes the stream, and so flushes
  // it, before the rename.
  const fs::path tmp = path.string() + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw BuildError(tmp.string() + ": cannot be written");
  }
  fs::rename(tmp, path);
}

// Returns the process's exit status. Files that FindLimits does not know are passed over and not
// counted, and a fault does not stop the run, so one call reports the faults of the whole folder.
int Check(const fs::path& dir) {
  int faults = 0, files = 0;
  std::vector<fs::path> paths;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file() && FindLimits(e.path().filename().string())) paths.push_back(e.path());
  // Directory iteration has no defined order; sorting keeps the report the same from run to run.
  std::sort(paths.begin(), paths.end());
  for (const auto& p : paths) {
    ++files;
    for (const auto& f : CheckDataFile(p.filename().string(), ReadAll(p))) {
      std::cerr << "databuild: " << f << "\n";
      ++faults;
    }
  }
  std::cout << "databuild: checked " << files << " files, " << faults << " faults\n";
  return faults == 0 ? 0 : 1;
}

// Renders and encodes one entry in memory, then puts the result through the same CheckDataFile
// that --check uses. Any fault throws before bytes are returned, so WriteIfChanged is not reached
// and an older output file stays as it was.
std::vector<std::uint8_t> BuildEntry(const Entry& e, const fs::path& assets, const LabelPainter& painter) {
  const FileLimits* lim = FindLimits(e.file);
  if (!lim) throw BuildError("not a file the game opens");
  const auto kindName = [](FileKind k) {
    return k == FileKind::Picture       ? "picture"
           : k == FileKind::Bank        ? "bank"
           : k == FileKind::TextPicture ? "textpicture"
                                        : "font";
  };
  // The manifest and the game's table both state a kind, and the table decides. Past this line the
  // two agree, so the switch may go by e.kind while reading limits from lim.
  if (lim->kind != e.kind) throw BuildError(std::string("the game reads it as a ") + kindName(lim->kind));
  const Palette16& pal = *FindPalette(lim->palette);

  std::vector<std::uint8_t> bytes;
  switch (e.kind) {
    case FileKind::Picture:
      bytes = EncodeMemoryImage(EncodeBlock(RenderArt(e.art, pal, assets, painter)));
      break;
    case FileKind::TextPicture:
      bytes = EncodeTextPicture(RenderArt(e.art, pal, assets, painter));
      break;
    case FileKind::Bank: {
      // Slots are numbered from 0 up to and including lim->k, hence the extra element: a k of 9
      // gives ten places. Slots the manifest leaves out stay nullopt for EncodeBank.
      std::vector<std::optional<Block>> slots(static_cast<std::size_t>(lim->k) + 1);
      for (const auto& [k, art] : e.slots)
        slots[static_cast<std::size_t>(k)] = RenderArt(art, pal, assets, painter);
      bytes = EncodeMemoryImage(EncodeBank(lim->n, lim->k, slots));
      break;
    }
    case FileKind::Font:
      break;
  }
  // Joins the faults into one message, "a; b" for two of them, because an exception carries a
  // single text and main prints one report per entry.
  std::string faults;
  for (const auto& f : CheckDataFile(e.file, bytes)) faults += (faults.empty() ? "" : "; ") + f;
  if (!faults.empty()) throw BuildError(faults);
  return bytes;
}

struct Settings {
  fs::path manifest, assets, out, fonts, stamp, check;
  bool help = false;
};

using V = const std::string&;

constexpr ri3::OptionRow<Settings> kOptions[] = {
    {"--manifest", "FILE", "the art to build: each data file's kind, sources and slots (assets/manifest.txt)",
     [](Settings& s, V v) { s.manifest = ri3::PathValue("--manifest", "a file name", v); }},
    {"--assets", "DIR", "where the manifest's sources are (default: the manifest's folder)",
     [](Settings& s, V v) { s.assets = ri3::PathValue("--assets", "a folder", v); }},
    {"--out", "DIR", "write the data files into DIR (made if it is not there)",
     [](Settings& s, V v) { s.out = ri3::PathValue("--out", "a folder", v); }},
    {"--fonts", "DIR", "read the game's font files from DIR, for the pictures' labels",
     [](Settings& s, V v) { s.fonts = ri3::PathValue("--fonts", "a folder", v); }},
    {"--stamp", "FILE", "once every file is built, write how many to FILE",
     [](Settings& s, V v) { s.stamp = ri3::PathValue("--stamp", "a file name", v); }},
    {"--check", "DIR", "build nothing: check every data file in DIR against the data set's limits",
     [](Settings& s, V v) { s.check = ri3::PathValue("--check", "a folder", v); }},
    ri3::HelpOption<Settings>(),
};

int Build(Settings s) {
  if (!s.check.empty()) {
    if (!s.manifest.empty() || !s.out.empty())
      throw ri3::UsageError("--check builds nothing: no --manifest or --out");
    return Check(s.check);
  }
  if (s.manifest.empty() || s.out.empty())
    throw ri3::UsageError("--manifest and --out are needed (or --check)");
  if (s.assets.empty()) s.assets = s.manifest.parent_path();
  const auto text = ReadAll(s.manifest);
  const Manifest m = ParseManifest(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()),
                                   s.manifest.filename().string());
  // Labels need the game's fonts, loaded from their folder; every other path is made absolute first.
  s.assets = fs::absolute(s.assets);
  s.out = fs::absolute(s.out);
  LabelPainter painter;
  if (!s.fonts.empty()) painter = MakeFontPainter(s.fonts);
  fs::create_directories(s.out);
  int failed = 0;
  for (const Entry& e : m.entries) {
    try {
      WriteIfChanged(s.out / e.file, BuildEntry(e, s.assets, painter));
    } catch (const BuildError& err) {
      std::cerr << "databuild: " << e.file << " (" << s.manifest.filename().string() << ":" << e.line
                << "): " << err.what() << " ";
      ++failed;
    }
  }
  if (failed) return 1;
  if (!s.stamp.empty()) std::ofstream(s.stamp) << m.entries.size() << " files\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return ri3::tools::RunTool<Settings>(
      {"databuild", kOptions,
       "The data-set builder: writes the game's picture files from the manifest's art, refusing any file "
       "the game could not use; or checks a folder of data files."},
      argc, argv, Build);
}
