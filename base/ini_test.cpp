/*
 * Tests IniFile against one sample text that packs most edge cases: comments, quotes, repeated '='
 * signs, keyless lines, a reopened section, a header without ']' and an unnamed section. The
 * sample is read through Parse and then from files in four encodings. Further cases cover failed
 * and odd loads, Parse adding to existing content, line endings, and exactly which words and
 * numbers GetBool and GetInt accept. Each test writes its files into a folder of its own.
 */
#include "base/ini.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/process.h"
#include "base/unicode.h"

namespace dl {
namespace {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed afterwards.
class IniFileTest : public ::testing::Test {
 protected:
  // The folder name joins the test's name and the process id so that concurrent runs do not share
  // it; remove_all first clears what an aborted run left.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ =
        fs::temp_directory_path() / (std::string("dl_ini_") + info->name() + "_" + std::to_string(CurrentProcessId()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  // The error_code overload keeps a failed removal from throwing out of TearDown.
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // The path of a file in the folder as program wide text.
  std::wstring PathOf(const std::string& name) const {
    // u8string gives the path as UTF-8 whatever the system's narrow encoding, so a non-ASCII
    // temporary path reaches Load intact.
    const std::u8string u8 = (dir_ / name).u8string();
    return ToUtf16(std::string(u8.begin(), u8.end()));
  }

  std::wstring Write(const std::string& name, const std::string& bytes) {
    // The temporary stream is closed, and its bytes flushed, at the end of this statement, before
    // the path is returned for Load to read.
    std::ofstream(dir_ / name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return PathOf(name);
  }

  fs::path dir_;
};

// UTF-16LE with byte-order mark, built unit by unit so it is independent of
// the size of wchar_t.
std::string Utf16LeWithBom(const std::string& utf8) {
  std::string bytes = "\xFF\xFE";
  for (wchar_t unit : ToUtf16(utf8)) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>((unit >> 8) & 0xFF);
  }
  return bytes;
}

// Every line but the last ends in CRLF, and several values have a space before it, so trimming and
// unquoting are tested on each.
const char kSample[] =
    "top = before any header\r\n"
    "; comment line\r\n"
    "  # another comment\r\n"
    "[Patch]\r\n"
    "Url = https://example.test/oyun/ \r\n"
    "Title = \"Launcher\" \r\n"
    "Mixed = \"odd'\r\n"
    "Empty = \"\"\r\n"
    "Single = 'x'\r\n"
    "Pair=a=b\r\n"
    "Note = a ; not a comment\r\n"
    "=no key\r\n"
    "no equals sign\r\n"
    "[ Düğme ] trailing text\r\n"
    "Ad = Başlat\r\n"
    "[PATCH]\r\n"
    "url = https://example.test/second/\r\n"
    "[Unclosed\r\n"
    "k=v\r\n"
    "[]\r\n"
    "blank = section\r\n"
    "last=line without newline";

void ExpectSample(const IniFile& ini) {
  // "blank" lands in the unnamed section too, because "[]" reopens the section the first key
  // created.
  EXPECT_EQ(ini.GetString("", "top", "-"), "before any header");
  EXPECT_EQ(ini.GetString("", "blank", "-"), "section");
  EXPECT_EQ(ini.GetString("", "last", "-"), "line without newline");
  // The second [PATCH] header reopens the section, and its later key wins.
  EXPECT_EQ(ini.GetString(" patch ", " URL ", "-"), "https://example.test/second/");
  EXPECT_EQ(ini.GetString("Patch", "Title", "-"), "Launcher");
  EXPECT_EQ(ini.GetString("Patch", "Mixed", "-"), "\"odd'");
  EXPECT_EQ(ini.GetString("Patch", "Empty", "-"), "");
  EXPECT_EQ(ini.GetString("Patch", "Single", "-"), "x");
  EXPECT_EQ(ini.GetString("Patch", "Pair", "-"), "a=b");
  EXPECT_EQ(ini.GetString("Patch", "Note", "-"), "a ; not a comment");
  EXPECT_EQ(ini.GetString("Patch", "", "-"), "-");
  EXPECT_EQ(ini.GetString("Patch", "no equals sign", "-"), "-");
  EXPECT_EQ(ini.GetString("düğme", "ad", "-"), "Başlat");
  EXPECT_EQ(ini.GetString("DÜĞME", "ad", "-"), "-");  // non-ASCII letters match exactly
  // A header without ']' still opens a section, named by everything after '['.
  EXPECT_EQ(ini.GetString("Unclosed", "k", "-"), "v");
  // "[]" reopens the unnamed section the first key created, so it is not listed.
  EXPECT_EQ(ini.SectionNames(), (std::vector<std::string>{"Patch", "Düğme", "Unclosed"}));
}

TEST_F(IniFileTest, ParsesText) {
  IniFile ini;
  ini.Parse(kSample, sizeof kSample - 1);
  ExpectSample(ini);
}

TEST_F(IniFileTest, EveryEncodingReadsTheSame) {
  struct Row {
    const char* name;
    std::string bytes;
  } rows[] = {
      {"utf8.ini", kSample},
      {"utf8bom.ini", std::string("\xEF\xBB\xBF") + kSample},
      {"utf16.ini", Utf16LeWithBom(kSample)},
      {"utf16odd.ini", Utf16LeWithBom(kSample) + "\x0A"},  // stray last byte is dropped
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    IniFile ini;
    // Old content is parsed first so that each row also checks that Load replaces it.
    ini.Parse("[Old]\nk=v\n");
    ASSERT_TRUE(ini.Load(Write(row.name, row.bytes)));
    EXPECT_FALSE(ini.HasSection("Old"));  // Load starts from scratch
    ExpectSample(ini);
  }
}

TEST_F(IniFileTest, LoadFailuresAndOddFiles) {
  IniFile ini;
  ini.Parse("[Old]\nk=v\n");
  // A failed Load still clears, leaving an empty reader.
  EXPECT_FALSE(ini.Load(PathOf("missing.ini")));
  EXPECT_FALSE(ini.HasSection("Old"));
  EXPECT_TRUE(ini.SectionNames().empty());

  EXPECT_TRUE(ini.Load(Write("empty.ini", "")));
  EXPECT_TRUE(ini.SectionNames().empty());
  EXPECT_TRUE(ini.Load(Write("bom_only.ini", "\xFF\xFE")));
  EXPECT_TRUE(ini.SectionNames().empty());

  // Big-endian UTF-16 is not recognised: its bytes are parsed as they are.
  std::string bigEndian = "\xFE\xFF";
  // A zero byte goes before each character, so the first line starts with the mark bytes and every
  // name carries zero bytes; no section Patch with key Url can appear.
  for (char c : std::string("[Patch]\nUrl=x\n")) bigEndian += std::string(1, '\0') + c;
  EXPECT_TRUE(ini.Load(Write("utf16be.ini", bigEndian)));
  EXPECT_EQ(ini.GetString("Patch", "Url", "-"), "-");

  // A lone surrogate in UTF-16 becomes U+FFFD instead of breaking the file.
  std::string lone = "\xFF\xFE";
  for (char c : std::string("[A]\nk=")) lone += std::string(1, c) + '\0';
  // Low byte 0x00 and high byte 0xD8 make the unit 0xD800, a high surrogate with no low one after
  // it.
  lone += std::string("\x00\xD8", 2);
  lone += std::string("\n\0", 2);
  EXPECT_TRUE(ini.Load(Write("lone.ini", lone)));
  EXPECT_EQ(ini.GetString("A", "k", "-"), "\xEF\xBF\xBD");
}

TEST_F(IniFileTest, ParseAddsToContent) {
  IniFile ini;
  ini.Parse("[Window]\nTitle=Old\nWidth=10\n[Button1]\n");
  // The second text starts with a UTF-8 byte-order mark, which Parse strips from any text it is
  // given.
  ini.Parse("\xEF\xBB\xBF[WINDOW]\ntitle=New\n[Button2]\nx=1");
  EXPECT_EQ(ini.GetString("Window", "Title", "-"), "New");
  EXPECT_EQ(ini.GetInt("Window", "Width", 0), 10);
  EXPECT_EQ(ini.SectionNames(), (std::vector<std::string>{"Window", "Button1", "Button2"}));
  EXPECT_TRUE(ini.HasSection("button1"));
  // x was read while [Button2] was open, so it belongs to that section only.
  EXPECT_FALSE(ini.HasKey("button1", "x"));
  EXPECT_TRUE(ini.HasKey(" button2", "X "));
  EXPECT_FALSE(ini.HasKey("Button3", "x"));
  EXPECT_FALSE(ini.HasSection(""));  // no key ever went into the unnamed section
}

TEST_F(IniFileTest, UnnamedSectionHeaderFirst) {
  // Opened by a header before any key, the unnamed section is listed like any other.
  IniFile ini;
  // "[ ]" trims to the empty name and is that section's first header, so it is listed; the later
  // "[]" only reopens it.
  ini.Parse("[ ]\nk=1\n[A]\n[]\nj=2\n");
  EXPECT_EQ(ini.SectionNames(), (std::vector<std::string>{"", "A"}));
  EXPECT_EQ(ini.GetString("", "k", "-"), "1");
  EXPECT_EQ(ini.GetString("", "j", "-"), "2");
  EXPECT_FALSE(ini.HasKey("A", "j"));
}

TEST_F(IniFileTest, LoneCarriageReturnDoesNotEndALine) {
  IniFile ini;
  ini.Parse("a=1\rb=2\nc=3");
  // The first line is a=1\rb=2, so the value keeps the '\r' and no key b exists.
  EXPECT_EQ(ini.GetString("", "a", "-"), "1\rb=2");
  EXPECT_EQ(ini.GetString("", "c", "-"), "3");
  EXPECT_FALSE(ini.HasKey("", "b"));
}

TEST_F(IniFileTest, Booleans) {
  struct Row {
    const char* value;
    bool withTrueDefault, withFalseDefault;
  } rows[] = {
      {"1", true, true},       {"true", true, true},          {"TRUE", true, true},   {"Yes", true, true},
      {"YES", true, true},     {"evet", true, true},          {"EVET", true, true},   {"0", false, false},
      {"false", false, false}, {"No", false, false},          {"NO", false, false},   {"hayir", false, false},
      {"HAYIR", false, false}, {"hayır", false, false},       {"Hayır", true, false}, {"HAYIR ", false, false},
      {"", true, false},       {"\"\"", true, false},         {"01", true, false},    {"on", true, false},
      {"y", true, false},      {"EVET\xC4\xB0", true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string("value: '") + row.value + "'");
    IniFile ini;
    ini.Parse(std::string("[S]\nk=") + row.value + "\n");
    // A value GetBool does not recognise returns whichever fallback is given, so its row differs
    // between the two columns; "Hayır" is one, since its capital H fails the exact byte
    // comparison.
    EXPECT_EQ(ini.GetBool("S", "k", true), row.withTrueDefault);
    EXPECT_EQ(ini.GetBool("S", "k", false), row.withFalseDefault);
  }
  IniFile ini;
  EXPECT_TRUE(ini.GetBool("S", "missing", true));
}

TEST_F(IniFileTest, Integers) {
  struct Row {
    const char* value;
    int32_t expected;
  } rows[] = {
      {"+12", 12},
      {"-3", -3},
      {"7x", 7},
      {"x7", -99},
      {"", -99},
      {"-", -99},
      {"+", -99},
      {"- 5", -99},
      {"0", 0},
      {"007", 7},
      {"1.9", 1},
      {"\v\f42", 42},
      {"2147483647", 2147483647},
      {"2147483648", 2147483647},
      {"99999999999999999999999", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"-2147483649", -2147483647 - 1},
      {"'5'", 5},
      {"\"-8\"", -8},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string("value: '") + row.value + "'");
    IniFile ini;
    ini.Parse(std::string("[S]\nk=") + row.value + "\n");
    // Parse removes the quotes, so '5' reads as 5; only leading digits count, so 1.9 gives 1, and
    // values past the int32 range saturate, as 2147483648 gives 2147483647.
    EXPECT_EQ(ini.GetInt("S", "k", -99), row.expected);
  }
}

}  // namespace
}  // namespace dl
