// The data-set builder: reads assets/manifest.txt and its sources and writes the game's picture files.
//   databuild --manifest FILE --assets DIR --out DIR [--fonts DIR] [--stamp FILE]
//   databuild --check DIR      checks every data file in DIR against the data set's limits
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

}  // namespace

// Exit status 2 means a bad command line, 1 a fault in the data or files, and 0 success.
int main(int argc, char** argv) {
  fs::path manifestPath, assets, out, fonts, stamp, checkDir;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Steps i onto the value so the loop does not read it again as an option. An option standing
    // last has no value and ends the program here.
    auto next = [&]() -> fs::path {
      if (i + 1 >= argc) {
        std::cerr << "databuild: " << a << " needs a value\n";
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--manifest")
      manifestPath = next();
    else if (a == "--assets")
      assets = next();
    else if (a == "--out")
      out = next();
    else if (a == "--fonts")
      fonts = next();
    else if (a == "--stamp")
      stamp = next();
    else if (a == "--check")
      checkDir = next();
    else {
      std::cerr << "usage: databuild --manifest FILE --assets DIR --out DIR [--fonts DIR] [--stamp FILE]\n"
                   "       databuild --check DIR\n";
      return 2;
    }
  }
  try {
    // --check takes precedence: the build options are then ignored.
    if (!checkDir.empty()) return Check(checkDir);
    if (manifestPath.empty() || out.empty()) throw BuildError("--manifest and --out are needed");
    // Sources default to the manifest's own folder, so assets/manifest.txt gives assets.
    if (assets.empty()) assets = manifestPath.parent_path();
    const auto text = ReadAll(manifestPath);
    const Manifest m =
        ParseManifest(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()),
                      manifestPath.filename().string());
    // Labels need the game's fonts, loaded from their folder; every other path is made absolute first.
    assets = fs::absolute(assets);
    out = fs::absolute(out);
    LabelPainter painter;
    if (!fonts.empty()) painter = MakeFontPainter(fonts);
    fs::create_directories(out);
    int failed = 0;
    for (const Entry& e : m.entries) {
      // The inner try confines a BuildError to its entry, so the remaining entries are still built
      // and one run reports every entry that fails this way. Other exceptions reach the outer
      // handler and end the run.
      try {
        WriteIfChanged(out / e.file, BuildEntry(e, assets, painter));
      } catch (const BuildError& err) {
        std::cerr << "databuild: " << e.file << " (" << manifestPath.filename().string() << ":" << e.line
                  << "): " << err.what() << "\n";
        ++failed;
      }
    }
    if (failed) return 1;
    // Reached only when no entry failed, so a failed run does not renew the stamp. Unlike the data
    // files it is rewritten even when nothing changed.
    if (!stamp.empty()) std::ofstream(stamp) << m.entries.size() << " files\n";
    return 0;
  } catch (const std::exception& err) {
    std::cerr << "databuild: " << err.what() << "\n";
    return 1;
  }
}
