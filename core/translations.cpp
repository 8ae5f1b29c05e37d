#include "core/translations.hpp"

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "core/files.hpp"

#ifndef RI3_LOCALE_FROM_PROGRAM
#define RI3_LOCALE_FROM_PROGRAM "../share/locale"
#endif

namespace ri3 {

namespace {

constexpr std::uint32_t kMoMagic = 0x950412DE;
constexpr std::size_t kMaxCatalogueBytes = 4 << 20;  // a catalogue of the program's few texts is some KiB

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

// "ko_KR.UTF-8@mod": the language and territory, the character set, the modifier.
struct LocaleName {
  std::string language;  // "ko_KR"
  std::string codeset;   // "UTF-8", empty when none is named
};

LocaleName SplitLocale(std::string_view name) {
  const std::size_t at = name.find('@');
  const std::string_view base = name.substr(0, at);
  const std::size_t dot = base.find('.');
  return {std::string(base.substr(0, dot)),
          dot == std::string_view::npos ? std::string() : std::string(base.substr(dot + 1))};
}

bool IsEnglish(std::string_view language) {
  return language == "en" || language.starts_with("en_");
}

}  // namespace

std::optional<Catalogue> Catalogue::FromMo(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 28) return std::nullopt;
  const auto word = [&](std::size_t at, bool swapped) {
    std::uint32_t w = 0;
    for (std::size_t i = 0; i < 4; ++i)
      w |= static_cast<std::uint32_t>(bytes[at + i]) << (8 * (swapped ? 3 - i : i));
    return w;
  };
  bool swapped = false;
  if (word(0, false) != kMoMagic) {
    swapped = true;
    if (word(0, true) != kMoMagic) return std::nullopt;
  }
  const auto read = [&](std::size_t at) { return word(at, swapped); };
  if (read(4) >> 16 != 0) return std::nullopt;  // a major revision this reader does not know
  const std::size_t count = read(8), originals = read(12), translations = read(16);
  const auto table = [&](std::size_t start) {
    return start <= bytes.size() && count <= (bytes.size() - start) / 8;
  };
  if (!table(originals) || !table(translations)) return std::nullopt;
  // The string a table's k-th entry names: its length, then its offset; a NUL follows it.
  const auto text = [&](std::size_t start, std::size_t k) -> std::optional<std::string_view> {
    const std::size_t length = read(start + 8 * k), offset = read(start + 8 * k + 4);
    if (offset > bytes.size() || length >= bytes.size() - offset) return std::nullopt;
    return std::string_view(reinterpret_cast<const char*>(bytes.data()) + offset, length);
  };
  Catalogue catalogue;
  for (std::size_t k = 0; k < count; ++k) {
    const auto english = text(originals, k), translated = text(translations, k);
    if (!english || !translated) return std::nullopt;
    if (english->empty() || translated->empty()) continue;  // the header, or an entry left untranslated
    catalogue.texts_.emplace(*english, *translated);
  }
  return catalogue;
}

std::string_view Catalogue::Find(std::string_view english) const {
  const auto it = texts_.find(english);
  return it == texts_.end() ? english : std::string_view(it->second);
}

LocaleEnvironment ProcessLocaleEnvironment() {
  const auto get = [](const char* name) {
    const char* value = std::getenv(name);
    return std::string(value ? value : "");
  };
  return {get("LANGUAGE"), get("LC_ALL"), get("LC_MESSAGES"), get("LANG"), get("TERM")};
}

std::vector<std::string> CatalogueNames(const LocaleEnvironment& environment) {
  if (environment.term == "linux") return {};
  const std::string& locale = !environment.all.empty()        ? environment.all
                              : !environment.messages.empty() ? environment.messages
                                                              : environment.lang;
  if (locale.empty() || locale == "C" || locale == "POSIX") return {};
  const LocaleName name = SplitLocale(locale);
  if (!name.codeset.empty() && Lower(name.codeset) != "utf-8" && Lower(name.codeset) != "utf8") return {};
  std::vector<std::string> languages;
  if (!environment.language.empty()) {
    std::string_view list = environment.language;
    while (!list.empty()) {
      const std::size_t colon = list.find(':');
      if (!list.substr(0, colon).empty()) languages.push_back(SplitLocale(list.substr(0, colon)).language);
      list.remove_prefix(colon == std::string_view::npos ? list.size() : colon + 1);
    }
  } else if (name.language != "C" && name.language != "POSIX") {  // C.UTF-8: the code's own texts
    languages.push_back(name.language);
  }
  std::vector<std::string> names;
  for (const std::string& language : languages) {
    if (IsEnglish(language)) break;
    const std::string alone = language.substr(0, language.find('_'));  // "ko" of "ko_KR"
    for (const std::string& n : {language, alone})
      if (!n.empty() && std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
  }
  return names;
}

Catalogue FindCatalogue(std::span<const std::string> names, std::span<const std::filesystem::path> folders) {
  for (const std::string& name : names)
    for (const std::filesystem::path& folder : folders) {
      FileData file;
      if (ReadOrdinaryFile(folder / name / "LC_MESSAGES" / "ri3plus.mo", kMaxCatalogueBytes, file) ||
          !file.whole())
        continue;
      if (auto catalogue = Catalogue::FromMo(file.bytes)) return std::move(*catalogue);
    }
  return {};
}

std::vector<std::filesystem::path> CatalogueFolders(const std::filesystem::path& program) {
  if (program.empty()) return {};
  const std::filesystem::path beside = program.parent_path();
  return {(beside / RI3_LOCALE_FROM_PROGRAM).lexically_normal(), beside / "locale"};
}

const Catalogue& UserCatalogue() {
  static const Catalogue catalogue = [] {
    const std::vector<std::string> names = CatalogueNames(ProcessLocaleEnvironment());
    if (names.empty()) return Catalogue();
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    return FindCatalogue(names, CatalogueFolders(program));
  }();
  return catalogue;
}

std::string_view Tr(std::string_view english) {
  return UserCatalogue().Find(english);
}

std::string Tr(std::string_view english, std::initializer_list<std::string_view> values) {
  return FillIn(Tr(english), values);
}

std::string FillIn(std::string_view text, std::initializer_list<std::string_view> values) {
  std::string filled;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '{' && i + 2 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9' &&
        text[i + 2] == '}') {
      const auto k = static_cast<std::size_t>(text[i + 1] - '1');
      if (k < values.size()) {
        filled += values.begin()[k];
        i += 2;
        continue;
      }
    }
    filled += text[i];
  }
  return filled;
}

char32_t NextCharacter(std::string_view text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const std::size_t length = lead < 0xC0 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  const auto continues = [&](std::size_t k) {
    return (static_cast<unsigned char>(text[at + k]) & 0xC0) == 0x80;
  };
  bool whole = length > 1 && at + length <= text.size();
  for (std::size_t k = 1; whole && k < length; ++k) whole = continues(k);
  if (!whole) return static_cast<char32_t>(text[at++] & 0xFF);
  char32_t c = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(text[at + k]) & 0x3F);
  at += length;
  return c;
}

bool IsWide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF && c != 0x303F) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
         (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6);
}

std::size_t TerminalColumns(std::string_view text) {
  std::size_t columns = 0;
  for (std::size_t at = 0; at < text.size();) columns += IsWide(NextCharacter(text, at)) ? 2 : 1;
  return columns;
}

}  // namespace ri3
