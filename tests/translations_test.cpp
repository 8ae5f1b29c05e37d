// The program's own texts in the user's language: the .mo reader, the choice of language from the
// environment, where the catalogues are looked for, the values filled in; and the Korean catalogue itself,
// which must keep every placeholder, option and key name of its English texts.

#include "core/translations.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/files.hpp"
#include "tests/support/catalogues.hpp"
#include "tests/support/run_game.hpp"

namespace ri3::test {
namespace {

namespace fs = std::filesystem;

// A .mo file as msgfmt writes one (sorted entries, no hash table), in either byte order.
std::vector<std::uint8_t> MoBytes(std::vector<std::pair<std::string, std::string>> entries,
                                  bool bigEndian = false) {
  std::sort(entries.begin(), entries.end());
  std::vector<std::uint8_t> bytes;
  const auto word = [&](std::size_t at, std::uint32_t w) {
    for (std::size_t i = 0; i < 4; ++i)
      bytes[at + i] = static_cast<std::uint8_t>(w >> (8 * (bigEndian ? 3 - i : i)));
  };
  const std::size_t n = entries.size(), originals = 28, translations = originals + 8 * n;
  bytes.resize(translations + 8 * n);
  word(0, 0x950412DE);
  word(4, 0);
  word(8, static_cast<std::uint32_t>(n));
  word(12, static_cast<std::uint32_t>(originals));
  word(16, static_cast<std::uint32_t>(translations));
  word(20, 0);
  word(24, 0);
  const auto put = [&](std::size_t slot, const std::string& text) {
    word(slot, static_cast<std::uint32_t>(text.size()));
    word(slot + 4, static_cast<std::uint32_t>(bytes.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
  };
  for (std::size_t k = 0; k < n; ++k) put(originals + 8 * k, entries[k].first);
  for (std::size_t k = 0; k < n; ++k) put(translations + 8 * k, entries[k].second);
  return bytes;
}

const std::vector<std::pair<std::string, std::string>> kEntries = {
    {"", "Content-Type: text/plain; charset=UTF-8\n"},
    {"usage:", "사용법:"},
    {"Screenshot saved: {1}", "스크린샷을 저장했습니다: {1}"},
    {"left as it is", ""},
};

TEST(Translations, AMoFileInEitherByteOrderGivesItsTranslationsAndEnglishForTheRest) {
  for (const bool bigEndian : {false, true}) {
    const auto catalogue = Catalogue::FromMo(MoBytes(kEntries, bigEndian));
    ASSERT_TRUE(catalogue) << bigEndian;
    EXPECT_EQ(catalogue->Find("usage:"), "사용법:");
    EXPECT_EQ(catalogue->Find("Screenshot saved: {1}"), "스크린샷을 저장했습니다: {1}");
    EXPECT_EQ(catalogue->Find("left as it is"), "left as it is") << "an empty translation is none";
    EXPECT_EQ(catalogue->Find("not in it"), "not in it");
    EXPECT_EQ(catalogue->entries().size(), 2u) << "the header is no text of the program's";
  }
  EXPECT_TRUE(Catalogue().empty());
  EXPECT_EQ(Catalogue().Find("usage:"), "usage:");
}

TEST(Translations, BytesThatAreNoMoFileAreRefusedWholeNeverReadPastTheirEnd) {
  const std::vector<std::uint8_t> good = MoBytes(kEntries);
  EXPECT_FALSE(Catalogue::FromMo({})) << "empty";
  for (std::size_t cut = 0; cut < good.size(); ++cut)
    EXPECT_FALSE(Catalogue::FromMo(std::span(good).first(cut))) << "cut to " << cut << " bytes";
  std::vector<std::uint8_t> bad = good;
  bad[0] ^= 1;
  EXPECT_FALSE(Catalogue::FromMo(bad)) << "another magic number";
  bad = good;
  bad[6] = 1;
  EXPECT_FALSE(Catalogue::FromMo(bad)) << "a major revision this reader does not know";
  bad = good;
  bad[8] = 0xFF;
  EXPECT_FALSE(Catalogue::FromMo(bad)) << "more entries than the file holds";
  bad = good;
  bad[28 + 8 + 4] = 0xF0;  // the second original's offset beyond the end
  EXPECT_FALSE(Catalogue::FromMo(bad)) << "a string beyond the end";
}

TEST(Translations, TheLanguageIsChosenAsGettextChoosesItWithEnglishWhereNoCatalogueCanServe) {
  struct Case {
    const char* what;
    LocaleEnvironment environment;  // LANGUAGE, LC_ALL, LC_MESSAGES, LANG, TERM
    std::vector<std::string> names;
  };
  using N = std::vector<std::string>;
  const Case cases[] = {
      {"nothing set", {}, N{}},
      {"LANG", {"", "", "", "ko_KR.UTF-8", "xterm"}, N{"ko_KR", "ko"}},
      {"LANG without a character set", {"", "", "", "ko_KR", ""}, N{"ko_KR", "ko"}},
      {"utf8 spelt so", {"", "", "", "ko_KR.utf8", ""}, N{"ko_KR", "ko"}},
      {"a modifier", {"", "", "", "ko_KR.UTF-8@mod", ""}, N{"ko_KR", "ko"}},
      {"LC_MESSAGES before LANG", {"", "", "ko_KR.UTF-8", "en_US.UTF-8", ""}, N{"ko_KR", "ko"}},
      {"LC_ALL before both", {"", "en_US.UTF-8", "ko_KR.UTF-8", "ko_KR.UTF-8", ""}, N{}},
      {"LANGUAGE's list before the locale", {"ko", "", "", "en_US.UTF-8", ""}, N{"ko"}},
      {"C.UTF-8", {"", "", "", "C.UTF-8", ""}, N{}},
      {"LANGUAGE under C.UTF-8", {"ko", "", "", "C.UTF-8", ""}, N{"ko"}},
      {"LANGUAGE ignored under C", {"ko", "", "", "C", ""}, N{}},
      {"LANGUAGE ignored under POSIX", {"ko", "POSIX", "", "", ""}, N{}},
      {"LANGUAGE ignored with no locale at all", {"ko", "", "", "", ""}, N{}},
      {"LANGUAGE: each in turn", {"fr:ko_KR", "", "", "fr_FR.UTF-8", ""}, N{"fr", "ko_KR", "ko"}},
      {"LANGUAGE: English first is English", {"en:ko", "", "", "ko_KR.UTF-8", ""}, N{}},
      {"LANGUAGE: English after Korean", {"ko:en_GB", "", "", "ko_KR.UTF-8", ""}, N{"ko"}},
      {"LANGUAGE: empty entries", {":ko::", "", "", "C.UTF-8", ""}, N{"ko"}},
      {"English", {"", "", "", "en_US.UTF-8", ""}, N{}},
      {"a character set other than UTF-8", {"", "", "", "ko_KR.EUC-KR", ""}, N{}},
      {"and with LANGUAGE too", {"ko", "", "", "ko_KR.eucKR", ""}, N{}},
      {"the kernel's text console", {"", "", "", "ko_KR.UTF-8", "linux"}, N{}},
  };
  for (const Case& c : cases) EXPECT_EQ(CatalogueNames(c.environment), c.names) << c.what;
}

TEST(Translations, TheFirstNameFoundInTheFirstFolderThatHasItIsTheCatalogue) {
  TempDir dir;
  const auto write = [&](const fs::path& folder, const std::string& name, const std::string& said) {
    fs::create_directories(folder / name / "LC_MESSAGES");
    const auto bytes = MoBytes({{"usage:", said}});
    WriteFile(folder / name / "LC_MESSAGES" / "ri3plus.mo", std::string(bytes.begin(), bytes.end()));
  };
  const fs::path installed = dir.path() / "share/locale", beside = dir.path() / "games/locale";
  write(installed, "ko", "installed ko");
  write(beside, "ko", "beside ko");
  write(beside, "ko_KR", "beside ko_KR");
  const std::vector<fs::path> folders = {installed, beside};
  const std::vector<std::string> korea = {"ko_KR", "ko"}, korean = {"ko"}, french = {"fr"};
  EXPECT_EQ(FindCatalogue(korea, folders).Find("usage:"), "beside ko_KR") << "the name's order first";
  EXPECT_EQ(FindCatalogue(korean, folders).Find("usage:"), "installed ko") << "then the folders'";
  EXPECT_TRUE(FindCatalogue(french, folders).empty());
  // A file that is no catalogue is passed over.
  WriteFile(installed / "ko/LC_MESSAGES/ri3plus.mo", "not a catalogue");
  EXPECT_EQ(FindCatalogue(korean, folders).Find("usage:"), "beside ko");

  // Installed, beside the program's folder (games/ and share/ are siblings); in a build tree, beside it.
  EXPECT_EQ(CatalogueFolders("/opt/x/games/ri3plus"),
            (std::vector<fs::path>{"/opt/x/share/locale", "/opt/x/games/locale"}));
  EXPECT_TRUE(CatalogueFolders("").empty());
}

TEST(Translations, ValuesGoWhereTheTextPutsThemAndTerminalColumnsCountHangulTwice) {
  EXPECT_EQ(FillIn("{1} and {2}", {"a", "b"}), "a and b");
  EXPECT_EQ(FillIn("{2}에 {1}이(가) 없습니다", {"x.so", "/lib"}), "/lib에 x.so이(가) 없습니다");
  EXPECT_EQ(FillIn("{1}{1}", {"ab"}), "abab");
  EXPECT_EQ(FillIn("{1}", {"{2}", "no"}), "{2}") << "a value is not looked into";
  EXPECT_EQ(FillIn("{3} {formats} {0} {", {"a"}), "{3} {formats} {0} {") << "no such value: as it is";
  EXPECT_EQ(TerminalColumns("usage:"), 6u);
  EXPECT_EQ(TerminalColumns("사용법:"), 7u);
  EXPECT_EQ(TerminalColumns("ㄱ é 漢"), 7u);
  EXPECT_EQ(TerminalColumns("\xEC\x82"), 2u) << "a sequence cut short: a character a byte";
}

std::multiset<std::string> Matches(const std::string& text, const std::regex& pattern) {
  std::multiset<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
    found.insert(it->str());
  return found;
}

// What must come through a translation as it is: the values ({1}, {formats}), the options and the
// program's, files' and keys' names, the variables.
TEST(Translations, EveryKoreanTextKeepsTheValuesNamesAndKeysOfItsEnglish) {
  const Catalogue korean = KoreanCatalogue();
  static const std::regex kValues(R"(\{[0-9a-z]+\})");
  static const std::regex kNames(
      R"(--[a-z-]+|\bri3plus\b|RI3\+|FACE\.DAT|[A-Z_]{4,}|~/[^ ),]+|\b(F9|F11|F12|Alt\+Enter|Ctrl\+Q|Shift|Enter|Space|Backspace|Pause)\b)");
  const auto hasHangul = [](const std::string& text) {
    for (std::size_t at = 0; at < text.size();)
      if (const char32_t c = NextCharacter(text, at); c >= 0xAC00 && c <= 0xD7A3) return true;
    return false;
  };
  for (const auto& [english, translated] : korean.entries()) {
    EXPECT_EQ(Matches(translated, kValues), Matches(english, kValues)) << english;
    for (const std::string& name : Matches(english, kNames))
      EXPECT_NE(translated.find(name), std::string::npos) << name << " lost from: " << english;
    EXPECT_NE(translated, english);
    EXPECT_EQ(english.ends_with('\n'), translated.ends_with('\n')) << english;
    EXPECT_TRUE(hasHangul(translated)) << "no Korean in: " << translated;
  }
}

}  // namespace
}  // namespace ri3::test
