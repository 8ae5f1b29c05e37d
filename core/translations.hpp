#pragma once
// The program's own texts around the game (--help, its one-line reports, the window's notices) in the user's
// language: English as written in the code, or a gettext catalogue (po/<language>.po, compiled to
// <language>/LC_MESSAGES/ri3plus.mo) when the environment asks for one. Never the game's texts: those are the
// data set's and stay as they are.
//
// The catalogues are read here rather than through libintl: glibc's gettext() translates nothing unless
// setlocale() finds the locale generated, and a fresh system has only C.UTF-8. The language is chosen from
// the environment as gettext chooses it, whether the locale is generated or not.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ri3 {

// One catalogue: each English text with its translation. Empty: English.
class Catalogue {
 public:
  Catalogue() = default;
  // The catalogue in a .mo file's bytes (either byte order); nullopt when they are none.
  static std::optional<Catalogue> FromMo(std::span<const std::uint8_t> bytes);

  // The translation of `english`; `english` itself when the catalogue has none (or an empty one).
  std::string_view Find(std::string_view english) const;
  bool empty() const { return texts_.empty(); }
  // Every entry, the header (the empty msgid) left out.
  const std::map<std::string, std::string, std::less<>>& entries() const { return texts_; }

 private:
  std::map<std::string, std::string, std::less<>> texts_;
};

// What the choice of language reads: LANGUAGE, LC_ALL, LC_MESSAGES, LANG and TERM, empty when unset.
struct LocaleEnvironment {
  std::string language, all, messages, lang, term;
};

// The environment of this process.
LocaleEnvironment ProcessLocaleEnvironment();

// The catalogues to look for, in order ("ko_KR", "ko"), as gettext looks for them: the locale is the first
// set of LC_ALL, LC_MESSAGES and LANG; "C" or "POSIX" (or none) means English, LANGUAGE ignored; else each
// language of LANGUAGE's list, or the locale's own (none for C.UTF-8). English ("en", "en_GB") ends the list: its texts are the
// code's. Empty, English, as well when the locale names a character set other than UTF-8 (the catalogues'
// own) and on the kernel's text console (TERM=linux), whose font has no Hangul.
std::vector<std::string> CatalogueNames(const LocaleEnvironment& environment);

// The first catalogue of `names` found in `folders` (FOLDER/NAME/LC_MESSAGES/ri3plus.mo), else none.
Catalogue FindCatalogue(std::span<const std::string> names, std::span<const std::filesystem::path> folders);

// Where this program's catalogues are: installed, the locale folder of the install tree (found from the
// program's own place, as the data set is); in a build tree, build/locale beside the program.
std::vector<std::filesystem::path> CatalogueFolders(const std::filesystem::path& program);

// The catalogue of this process's user, read once, on first use.
const Catalogue& UserCatalogue();

// `english` in the user's language. Every text given to Tr is a msgid of po/ri3plus.pot (xgettext
// --keyword=Tr --keyword=TrLater).
std::string_view Tr(std::string_view english);
// The same with {1}..{9} filled in by `values`, wherever the translation puts them.
std::string Tr(std::string_view english, std::initializer_list<std::string_view> values);
// Marks a text for the catalogue where it is declared; it is translated where it is shown (Tr).
constexpr std::string_view TrLater(std::string_view english) {
  return english;
}

// `text` with {1}..{9} replaced by values[0..8]; what the values hold is not looked into.
std::string FillIn(std::string_view text, std::initializer_list<std::string_view> values);

// The character that starts at byte `at` of UTF-8 `text`, `at` moved past it; a byte that starts none (or
// a sequence cut short) is a character of its own, its value the byte's.
char32_t NextCharacter(std::string_view text, std::size_t& at);
// Whether a terminal gives `c` two columns: a Hangul syllable or jamo, a wide character of another East
// Asian script.
bool IsWide(char32_t c);
// How many columns a terminal gives UTF-8 `text`: two for a wide character, one for any other.
std::size_t TerminalColumns(std::string_view text);

}  // namespace ri3
