/*
 * Parses the text manifest that says which art makes each data file. Lines are read one at a time
 * and split into words; the first word selects the kind of line, and option words fill an Art.
 * Slot and label lines attach to what came before them, so the parser remembers the current bank
 * and the latest art, and line order matters. The first fault ends the parse with a BuildError
 * that names the manifest and the line.
 */
#include "tools/data_manifest.hpp"

#include <cctype>
#include <charconv>
#include <set>

namespace ri3::data {
namespace {

// ParseManifest raises the line number before it handles a line, so Fail reports the right place
// from any depth of the parsing.
struct LineParser {
  std::string where;
  int line = 0;

  [[noreturn]] void Fail(const std::string& what) const {
    throw BuildError(where + ":" + std::to_string(line) + ": " + what);
  }

  // Blank-separated words; a double-quoted word keeps its blanks.
  std::vector<std::string> Words(std::string_view s) const {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < s.size()) {
      if (s[i] == ' ' || s[i] == '\t') {
        ++i;
        continue;
      }
      if (s[i] == '"') {
        const auto end = s.find('"', i + 1);
        if (end == std::string_view::npos) Fail("unclosed quote");
        // The quotes stay part of the word, which lets the label code tell quoted text from a bare
        // word. A quote counts only at the start of a word.
        out.emplace_back(s.substr(i, end - i + 1));
        i = end + 1;
        continue;
      }
      const auto end = s.find_first_of(" \t", i);
      out.emplace_back(s.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i));
      i = end == std::string_view::npos ? s.size() : end;
    }
    return out;
  }

  int Int(std::string_view s, std::string_view what) const {
    int v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // Success needs the whole word consumed, so "12x", an empty word and a number too large for
    // int all fail. A minus sign is accepted.
    if (r.ec != std::errc() || r.ptr != s.data() + s.size())
      Fail(std::string(what) + " is not a number: " + std::string(s));
    return v;
  }

  std::vector<int> Ints(std::string_view s, std::size_t count, std::string_view what) const {
    std::vector<int> out;
    std::size_t start = 0;
    while (true) {
      // Cuts at each comma and hands the pieces to Int, so "3,4" gives two numbers, while "3,4,"
      // fails on its empty last piece.
      const auto comma = s.find(',', start);
      out.push_back(Int(
          s.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start), what));
      if (comma == std::string_view::npos) break;
      start = comma + 1;
    }
    if (out.size() != count) Fail(std::string(what) + " needs " + std::to_string(count) + " numbers");
    return out;
  }
};

// Applies one option word to an art description; returns false for a word that is not an art option.
bool ArtOption(const LineParser& p, Art& art, const std::string& word) {
  // Without '=' the key is the whole word. The flag options compare the whole word too, so
  // "mask=1" is not accepted as "mask".
  const auto eq = word.find('=');
  const std::string key = word.substr(0, eq);
  const std::string value = eq == std::string::npos ? "" : word.substr(eq + 1);
  const bool hasValue = eq != std::string::npos;
  if (key == "source" && hasValue)
    art.source = value;
  else if ((key == "under" || key == "over") && hasValue) {
    // S or S@X,Y: a source placed at X,Y of the canvas (default its top left).
    Art::Layer layer{value, {}};
    if (const auto at = value.find('@'); at != std::string::npos) {
      layer.source = value.substr(0, at);
      const auto v = p.Ints(value.substr(at + 1), 2, key);
      layer.at = {v[0], v[1]};
    }
    (key == "under" ? art.under : art.over).push_back(std::move(layer));
  } else if (key == "crop" && hasValue) {
    // The last two numbers are the width and height, which FinishArt requires to be positive.
    const auto v = p.Ints(value, 4, "crop");
    art.crop = std::array<int, 4>{v[0], v[1], v[2], v[3]};
  } else if (key == "offset" && hasValue) {
    const auto v = p.Ints(value, 2, "offset");
    art.offset = {v[0], v[1]};
  } else if (key == "size" && hasValue) {
    const auto v = p.Ints(value, 2, "size");
    art.size = Point{v[0], v[1]};
  } else if (key == "tile" && hasValue) {
    const auto v = p.Ints(value, 2, "tile");
    art.tile = Point{v[0], v[1]};
  } else if (key == "background" && hasValue) {
    art.background = p.Int(value, "background");
    if (art.background < 0 || art.background > 15) p.Fail("background must be 0..15");
  } else if (word == "mask")
    art.output = Output::Mask;
  else if (word == "sprite")
    art.output = Output::Sprite;
  else if (word == "dither")
    art.dither = true;
  else if (word == "exact")
    art.exact = true;
  else
    return false;
  return true;
}

// Runs after all options of a line have been applied, because they may come in any order.
void FinishArt(const LineParser& p, const Art& art) {
  if (art.source.empty()) p.Fail("no source=");
  if (art.size && (art.size->x <= 0 || art.size->y <= 0)) p.Fail("size must be positive");
  if (art.crop && ((*art.crop)[2] <= 0 || (*art.crop)[3] <= 0)) p.Fail("crop must have a positive size");
}

}  // namespace

Manifest ParseManifest(std::string_view text, std::string_view where) {
  Manifest m;
  LineParser p{std::string(where)};
  // Both pointers aim into m.entries, whose elements can move when it grows, so they are set again
  // after each new entry.
  Art* lastArt = nullptr;  // where a label line goes
  Entry* bank = nullptr;   // where a slot line goes
  std::set<std::string> files;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    const auto nl = text.find('\n', pos);
    std::string_view raw = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    // Going one past the end stops the loop after a last line without a newline. Text that ends in
    // a newline gets one more pass with an empty line, which is skipped.
    pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
    ++p.line;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    // Taken from the raw line, since splitting into words loses the leading blanks.
    const bool indented = !raw.empty() && (raw[0] == ' ' || raw[0] == '\t');
    const auto words = p.Words(raw);
    if (words.empty() || words[0][0] == '#') continue;
    const std::string& verb = words[0];

    if (verb == "picture" || verb == "bank" || verb == "textpicture") {
      if (indented) p.Fail(verb + " lines are not indented");
      if (words.size() < 2) p.Fail("no file name");
      Entry e;
      e.kind = verb == "picture" ? FileKind::Picture
               : verb == "bank"  ? FileKind::Bank
                                 : FileKind::TextPicture;
      e.file = words[1];
      e.line = p.line;
      e.art.line = p.line;
      for (std::size_t i = 2; i < words.size(); ++i) {
        const std::string& w = words[i];
        // A bank line takes no options, because its art is given by the slot lines below it.
        if (e.kind == FileKind::Bank || !ArtOption(p, e.art, w)) p.Fail("unknown option " + w);
      }
      if (e.kind != FileKind::Bank) FinishArt(p, e.art);
      // The game's file names ignore letter case, so "a.dat" and "A.DAT" count as the same file.
      std::string upper;
      for (char c : e.file) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (!files.insert(upper).second) p.Fail(e.file + " is made twice");
      m.entries.push_back(std::move(e));
      // A picture line clears the bank, so a later slot line cannot attach to an earlier bank. A
      // bank line clears lastArt, so a label needs a slot before it.
      bank = m.entries.back().kind == FileKind::Bank ? &m.entries.back() : nullptr;
      lastArt = bank ? nullptr : &m.entries.back().art;
    } else if (verb == "slot") {
      if (!indented || !bank) p.Fail("a slot line is indented under a bank line");
      if (words.size() < 2) p.Fail("no slot number");
      const int k = p.Int(words[1], "slot");
      // The game's bounds; a bank the game never opens is refused by the builder, naming it.
      const FileLimits* lim = FindLimits(bank->file);
      // For a name without bank limits the upper bound becomes k itself, which leaves only
      // negative numbers to refuse.
      const int last = lim && lim->kind == FileKind::Bank ? lim->k : k;
      if (k < 0 || k > last) p.Fail("slot " + std::to_string(k) + " is outside 0.." + std::to_string(last));
      if (bank->slots.contains(k)) p.Fail("slot " + std::to_string(k) + " is made twice");
      Art art;
      art.line = p.line;
      for (std::size_t i = 2; i < words.size(); ++i)
        if (!ArtOption(p, art, words[i])) p.Fail("unknown option " + words[i]);
      FinishArt(p, art);
      // Points at the stored art, not the local one that was moved from, so that following labels
      // reach the manifest.
      lastArt = &bank->slots.emplace(k, std::move(art)).first->second;
    } else if (verb == "label") {
      if (!indented || !lastArt) p.Fail("a label line is indented under a picture or slot line");
      // Exactly five words, so text with blanks has to be quoted. Words has already made sure of
      // the closing quote.
      if (words.size() != 5 || words[4].size() < 2 || words[4].front() != '"')
        p.Fail("label X Y COLOUR \"text\"");
      Label l;
      l.x = p.Int(words[1], "x");
      l.y = p.Int(words[2], "y");
      l.colour = p.Int(words[3], "colour");
      if (l.colour < 0 || l.colour > 15) p.Fail("label colour must be 0..15");
      // \xHH writes one byte, so the font's pictographs below 20h (arrows, triangles) can be labels too.
      const std::string quoted = words[4].substr(1, words[4].size() - 2);
      for (std::size_t i = 0; i < quoted.size(); ++i) {
        // For "\x18" the two hex digits become the byte 18h, and i moves on by 3 plus the loop's
        // own step. An incomplete escape is kept as plain characters.
        if (quoted.compare(i, 2, "\\x") == 0 && i + 3 < quoted.size() &&
            std::isxdigit(static_cast<unsigned char>(quoted[i + 2])) &&
            std::isxdigit(static_cast<unsigned char>(quoted[i + 3]))) {
          l.text += static_cast<char>(std::stoi(quoted.substr(i + 2, 2), nullptr, 16));
          i += 3;
        } else {
          l.text += quoted[i];
        }
      }
      l.line = p.line;
      lastArt->labels.push_back(std::move(l));
    } else {
      p.Fail("unknown line " + verb);
    }
  }
  return m;
}

}  // namespace ri3::data
