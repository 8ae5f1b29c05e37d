#pragma once
// The data-set manifest (assets/manifest.txt): for every data file its kind and the sources and options that
// make each picture or slot. Everything the game decides (bank bounds, sizes, palettes) comes from the game's
// table (data_formats.hpp). The syntax is described in the manifest's header comment.

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/display.hpp"
#include "tools/data_formats.hpp"

namespace ri3::data {

struct Label {
  int x = 0, y = 0, colour = 15;
  std::string text;  // UTF-8
  int line = 0;
};

struct Point {
  int x = 0, y = 0;
};

enum class Output { Plain, Mask, Sprite };

// How one picture or slot is made.
struct Art {
  std::string source;  // path relative to the assets folder
  struct Layer {
    std::string source;
    Point at;
  };
  std::vector<Layer> under;                // sources composited beneath it, bottom first
  std::vector<Layer> over;                 // sources composited above it, bottom first
  std::optional<std::array<int, 4>> crop;  // x, y, w, h of the source
  Point offset;                            // where the (cropped) source lands on the canvas
  std::optional<Point> size;               // the canvas; default the (cropped) source's size
  std::optional<Point> tile;               // tile the source over the canvas, canvas (0,0) = source (x, y)
  Output output = Output::Plain;
  bool dither = false;
  bool exact = false;
  int background = 0;  // the colour of transparent pixels in a plain picture
  std::vector<Label> labels;
  int line = 0;
};

struct Entry {
  FileKind kind = FileKind::Picture;
  std::string file;
  Art art;                   // pictures and text pictures
  std::map<int, Art> slots;  // banks
  int line = 0;
};

struct Manifest {
  std::vector<Entry> entries;
};

// Parses the manifest text; a fault throws BuildError naming "where:LINE".
Manifest ParseManifest(std::string_view text, std::string_view where);

}  // namespace ri3::data
