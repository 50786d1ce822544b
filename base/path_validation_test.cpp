/*
 * Table-driven tests for ValidateRelativePath and IsWindowsDeviceName. Each path row goes through
 * the pointer-and-length overload and checks three things: the result, the normalized text and the
 * error text. A success must overwrite a preset normalized value and leave the error text as it
 * was. A failure must leave normalized as it was and store the exact message. The message
 * constants repeat the library's private ones byte for byte, so a message changed there must be
 * changed here too.
 */
#include "base/path_validation.h"

#include <gtest/gtest.h>

#include <string>

namespace dl {
namespace {

const char kEmpty[] = "boş yol";
const char kAbsolute[] = "mutlak yol";
const char kParent[] = "'..' içeriyor";
const char kControl[] = "denetim karakteri içeriyor";
const char kReserved[] = "geçersiz karakter içeriyor (< > : \" | ? *)";
const char kTrailing[] = "parça nokta ya da boşlukla bitiyor";
const char kDevice[] = "Windows aygıt adı (CON, NUL, COM1 ...)";
const char kTooLong[] = "parça 255 karakterden uzun";

// Counts pieces, not bytes: Repeat("ş", 255) is 510 bytes but only 255 UTF-16 units.
std::string Repeat(const std::string& piece, size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) text += piece;
  return text;
}

// Only an exact '..' is refused, so '..a' and '.hidden' pass. COM0, COM10, CONX, CONIN and
// CONOUT$X each miss the device list by one character. \x7E is '~', one byte below the refused
// 0x7F. The emoji row sits exactly on the limit: 127 four-byte emoji count 2 units each, 254, plus
// 'a' makes 255.
TEST(PathValidationTest, AcceptsAndNormalizes) {
  struct Row {
    std::string input, expected;
  };
  const Row rows[] = {
      {"a\\b\\c.txt", "a/b/c.txt"},
      {"./a//b/", "a/b"},
      {"a/./b/.", "a/b"},
      {"..a", "..a"},
      {".hidden/x", ".hidden/x"},
      {"Data/Mixed\\Case.DAT", "Data/Mixed/Case.DAT"},
      {"oyun dosyası/ş.dat", "oyun dosyası/ş.dat"},
      {"COM0", "COM0"},
      {"COM10", "COM10"},
      {"CONX", "CONX"},
      {"console.txt", "console.txt"},
      {"LPT", "LPT"},
      {"nul_/x", "nul_/x"},
      {"a b/c d", "a b/c d"},
      {"x~\x7E/[1]{2}", "x~~/[1]{2}"},
      {"CONIN", "CONIN"},
      {"CONOUT$X.txt", "CONOUT$X.txt"},
      {"COM¹0", "COM¹0"},
      {"COM⁴", "COM⁴"},
      // The length limit counts UTF-16 units, not bytes.
      {Repeat("a", 255), Repeat("a", 255)},
      {"x/" + Repeat("ş", 255), "x/" + Repeat("ş", 255)},
      {Repeat("😀", 127) + "a", Repeat("😀", 127) + "a"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("input: " + row.input);
    std::string normalized = "previous";
    std::string error = "untouched";
    EXPECT_TRUE(ValidateRelativePath(row.input.data(), row.input.size(), normalized, &error));
    EXPECT_EQ(normalized, row.expected);
    EXPECT_EQ(error, "untouched");
  }
}

// Inputs made only of '.' and separators drop to no components and give the empty-path message.
// Both UNC forms fail on their first separator. 'C:' paths fail on ':' as a reserved character,
// since nothing checks for a drive before that.
TEST(PathValidationTest, RejectsWithItsMessage) {
  struct Row {
    std::string input;
    const char* message;
  };
  // For length, 128 emoji give 256 units, and 256 lone 0x80 bytes start no sequence, so each
  // counts as one unit. \xE0\x80\x80 is ill-formed because a lead of 0xE0 needs a second byte of
  // at least 0xA0, so its 86 copies count 258 units. With 300 'a' bytes the trailing-dot check
  // runs before the length check, and a long first component fails before the later '..' is
  // reached.
  const Row rows[] = {
      {"", kEmpty},
      {"./.", kEmpty},
      {"./", kEmpty},
      {".//.", kEmpty},
      {"/a", kAbsolute},
      {"\\a", kAbsolute},
      {"\\\\srv\\x", kAbsolute},
      {"//srv/share", kAbsolute},
      {"a/../b", kParent},
      {"..", kParent},
      {"a\\..", kParent},
      {"...", kTrailing},
      {"a.", kTrailing},
      {"a..", kTrailing},
      {"a /b", kTrailing},
      {"a/b ", kTrailing},
      {"C:/x", kReserved},
      {"C:\\x", kReserved},
      {"a?b", kReserved},
      {"a<b", kReserved},
      {"a>b", kReserved},
      {"a\"b", kReserved},
      {"a|b", kReserved},
      {"a*b", kReserved},
      {"file.txt:stream", kReserved},
      {"a\x7F", kControl},
      {"a\tb", kControl},
      {"a\nb", kControl},
      {std::string("a\0b", 3), kControl},
      // The first offending byte decides between the two character messages.
      {"a\x01?", kControl},
      {"a?\x01", kReserved},
      // Rules apply per component, in path order.
      {"a\x01/..", kControl},
      {"../a\x01", kParent},
      {"con", kDevice},
      {"Con.txt", kDevice},
      {"NUL .log", kDevice},
      {"aux.tar.gz", kDevice},
      {"com1", kDevice},
      {"LPT9.dat", kDevice},
      {"prn", kDevice},
      {"data/NUL/x", kDevice},
      {"CONIN$", kDevice},
      {"conout$.log", kDevice},
      {"COM¹", kDevice},
      {"com².txt", kDevice},
      {"LPT³", kDevice},
      {"Lpt¹ .dat", kDevice},
      {"data/CONIN$/x", kDevice},
      {Repeat("a", 256), kTooLong},
      {"a/" + Repeat("b", 300) + "/c", kTooLong},
      {Repeat("ş", 256), kTooLong},
      {Repeat("😀", 128), kTooLong},
      // A byte that starts no well-formed sequence is a unit of its own.
      {Repeat("\x80", 256), kTooLong},
      {Repeat("\xE0\x80\x80", 86), kTooLong},
      // Earlier rules still decide first.
      {Repeat("a", 300) + ".", kTrailing},
      {Repeat("a", 300) + "/..", kTooLong},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("input: " + row.input);
    std::string normalized = "previous";
    std::string error;
    EXPECT_FALSE(ValidateRelativePath(row.input.data(), row.input.size(), normalized, &error));
    EXPECT_EQ(error, row.message);
    EXPECT_EQ(normalized, "previous");
  }
}

TEST(PathValidationTest, WorksWithoutErrorTextAndOnNonTerminatedInput) {
  std::string normalized;
  EXPECT_FALSE(ValidateRelativePath("a/../b", normalized));
  EXPECT_TRUE(normalized.empty());
  // Only `length` bytes count: the tail after them is never read.
  const char buffer[] = {'a', '/', 'b', '?'};
  EXPECT_TRUE(ValidateRelativePath(buffer, 3, normalized, nullptr));
  EXPECT_EQ(normalized, "a/b");
  // A null pointer counts as zero bytes, so this fails as an empty path.
  EXPECT_FALSE(ValidateRelativePath(nullptr, 0, normalized, nullptr));
}

TEST(PathValidationTest, DeviceNames) {
  struct Row {
    std::string component;
    bool device;
  };
  // '.CON' has an empty stem because it is cut at the first '.'. ' CON' keeps its leading blank,
  // since only trailing blanks are trimmed. 'ÇON' fails because only ASCII letters are
  // upper-cased. 'COM\xC2' and 'LPT\xB9' hold one byte of a two-byte superscript, and 'COM¹¹' has
  // a four-byte digit part, so none of them match.
  const Row rows[] = {
      {"CON", true},      {"con", true},      {"cOn.", true},       {"PRN", true},     {"AUX", true},
      {"NUL", true},      {"NUL   .x", true}, {"nul   ", true},     {"COM1", true},    {"com9.txt", true},
      {"LPT1", true},     {"lpt5.a.b", true}, {"COM0", false},      {"LPT0", false},   {"COM10", false},
      {"CONX", false},    {"console", false}, {"CO", false},        {"", false},       {".CON", false},
      {" CON", false},    {"COMA", false},    {"CO N", false},      {"NULL", false},   {"ÇON", false},
      {"LPT¹", true},     {"LPT²", true},     {"lpt³.log", true},   {"COM¹", true},    {"com² ", true},
      {"COM³.a.b", true}, {"COM⁴", false},    {"COM½", false},      {"COM¹¹", false},  {"COM\xC2", false},
      {"LPT\xB9", false}, {"CONIN$", true},   {"conin$.txt", true}, {"CONOUT$", true}, {"ConOut$ .x", true},
      {"CONIN", false},   {"CONOUT", false},  {"CONIN$X", false},   {"$CONIN", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("component: '" + row.component + "'");
    EXPECT_EQ(IsWindowsDeviceName(row.component.data(), row.component.size()), row.device);
  }
}

}  // namespace
}  // namespace dl
