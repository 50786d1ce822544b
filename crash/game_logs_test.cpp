#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/files.h"
#include "crash/session_file.h"
#include "crash/text_tail.h"
#include "crash/trace_summary.h"
#include "crash/turkish_fold.h"
#include "tests/support/temp_folder.h"

namespace dl {
namespace {

TEST(TurkishFoldTest, FoldsCapitalsAndTurkishLetters) {
  const struct {
    std::string in;
    std::string out;
  } rows[] = {
      {"Hesap Ad\xC4\xB1", "hesap adi"},  // Hesap Adı
      {"KULLANICI ADI", "kullanici adi"},
      {"\xC4\xB0\xC5\x9E\xC3\x87\xC3\x96\xC3\x9C\xC4\x9E", "iscoug"},  // İŞÇÖÜĞ
      {"\xC4\xB1\xC5\x9F\xC3\xA7\xC3\xB6\xC3\xBC\xC4\x9F", "iscoug"},  // ışçöüğ
      {"Temiz \xC3\x87\xC4\xB1k\xC4\xB1\xC5\x9F", "temiz cikis"},      // Temiz Çıkış
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},                      // other letters stay
      {"\xC4", "\xC4"},                                                // cut sequence stays
      {"", ""},
  };
  for (const auto& row : rows) EXPECT_EQ(TurkishFold(row.in), row.out) << row.in;
}

TEST(LastLinesTest, KeepsTheLastLinesWithCrLf) {
  const struct {
    std::string text;
    size_t count;
    std::string out;
  } rows[] = {
      {"a\nb\nc\n", 2, "b\r\nc\r\n"},
      {"a\r\nb\r\nc", 2, "b\r\nc\r\n"},  // a last line without a line feed counts
      {"a\nb\n", 5, "a\r\nb\r\n"},
      {"a\n\nb\n", 3, "a\r\n\r\nb\r\n"},  // empty lines inside are lines
      {"a\r\r\n", 1, "a\r\r\n"},          // only one CR is removed
      {"", 3, ""},
      {"x\n", 0, ""},
  };
  for (const auto& row : rows) EXPECT_EQ(LastLines(row.text, row.count), row.out) << row.text;
}

TEST(ReadTextTailTest, KeepsTheLastTwoMegabytesWithoutByteOrderMark) {
  TempFolder temp;
  ASSERT_FALSE(temp.path().empty());
  std::string out = "old";
  EXPECT_FALSE(ReadTextTail(temp.Join("none.txt"), out));
  EXPECT_TRUE(out.empty());

  const std::wstring small = temp.Join("small.txt");
  ASSERT_TRUE(WriteFileAtomic(small, "\xEF\xBB\xBFhesap=a\n", 11));
  ASSERT_TRUE(ReadTextTail(small, out));
  EXPECT_EQ(out, "hesap=a\n");

  // 3 MiB of trace: the tail starts inside a line, which then counts like
  // any other line.
  std::string big;
  const std::string line = "12:00:00 | UI | dugme-0123456789\n";  // 33 bytes
  while (big.size() < 3 * 1048576) big += line;
  big += "12:00:01 | UI | son\n";
  const std::wstring bigPath = temp.Join("iz.txt");
  ASSERT_TRUE(WriteFileAtomic(bigPath, big.data(), big.size()));
  ASSERT_TRUE(ReadTextTail(bigPath, out));
  ASSERT_EQ(out.size(), kTextTailBytes);
  EXPECT_EQ(out, big.substr(big.size() - kTextTailBytes));
  const std::vector<std::string_view> lines = TextLines(out);
  EXPECT_EQ(lines.front(), big.substr(big.size() - kTextTailBytes, lines.front().size()));
  EXPECT_EQ(AnalyzeTrace(out).actions.back(), "12:00:01  UI: son");
}

TEST(SessionFileTest, ParsesKeysAndValues) {
  const std::string text =
      "  Hesap Ad\xC4\xB1 = Ay\xC5\x9F"
      "e  \r\n"  // Hesap Adı = Ayşe
      "hesap: ilk\n"
      "HESAP: ikinci\n"
      "karakter adi:\n"
      "Char: Kara\n"
      "S\xC3\x9CR\xC3\x9CM=1.2:3\n"  // SÜRÜM: the value keeps later separators
      "kelime\n"
      "\n"
      ": bos anahtar\n"
      "temiz_cikis 2026-12-13\n"
      "0123456789012345678901234567890123456789x: too long\n";
  const SessionValues values = ParseSessionFile(text);
  EXPECT_EQ(values.at("hesap adi"),
            "Ay\xC5\x9F"
            "e");
  EXPECT_EQ(values.at("hesap"), "ilk");  // the first of two lines wins
  EXPECT_EQ(values.at("surum"), "1.2:3");
  EXPECT_EQ(values.at("temiz_cikis"), "2026-12-13");
  EXPECT_EQ(values.count("kelime"), 0u);
  EXPECT_EQ(values.count(""), 0u);
  EXPECT_EQ(values.size(), 6u);  // hesap adi, hesap, karakter adi, char, surum, temiz_cikis

  EXPECT_EQ(FindSessionValue(values, kAccountKeys), "ilk");
  EXPECT_EQ(FindSessionValue(values, kCharacterKeys), "Kara");  // the empty value is passed over
  EXPECT_EQ(FindSessionValue(values, kVersionKeys), "1.2:3");
  EXPECT_EQ(FindSessionValue(ParseSessionFile("Hesap Ad\xC4\xB1=Zeynep\n"), kAccountKeys), "Zeynep");
  EXPECT_EQ(FindSessionValue(values, {"yok"}), "");
}

TEST(SessionFileTest, CleanExitMark) {
  const struct {
    std::string text;
    bool clean;
  } rows[] = {
      {"hesap=a\ntemiz_cikis 2026-12-13 10:00:00\n", true},
      {"  Temiz \xC3\x87\xC4\xB1k\xC4\xB1\xC5\x9F\r\n", true},  // Temiz Çıkış
      {"TEMIZ_CIKIS=1", true},
      {"cikis temiz\n", false},
      {"hesap=temiz_cikis\n", false},
      {"", false},
  };
  for (const auto& row : rows) EXPECT_EQ(HasCleanExitMark(row.text), row.clean) << row.text;
}

TEST(TraceSummaryTest, KeepsTheLastStateAndActions) {
  const std::string text =
      "10:00:00 | A\xC5\x9F"
      "ama | giris\n"  // Aşama
      "10:00:01 | Harita | Kuzey\n"
      "10:00:02 | Konum | 10,20\n"
      "10:00:03 | UI | Tamam | onay\n"  // further bars belong to the value
      "10:00:04 | UI-2 | yok\n"         // "ui" must be the whole category
      "10:00:05 | Bolge | Guney\n"
      "10:00:06 | tek bar\n"
      "10:00:07 | Fare T\xC4\xB1klama | sol\n"  // Fare Tıklama
      "10:00:08 | oyun evresi | savas\n";
  const TraceSummary summary = AnalyzeTrace(text);
  EXPECT_EQ(summary.stage, "savas");
  EXPECT_EQ(summary.region, "Guney");
  EXPECT_EQ(summary.location, "10,20");
  const std::vector<std::string> actions = {"10:00:03  UI: Tamam | onay", "10:00:07  Fare T\xC4\xB1klama: sol"};
  EXPECT_EQ(summary.actions, actions);
}

TEST(TraceSummaryTest, KeepsTheLastTenActions) {
  std::string text;
  for (int i = 1; i <= 12; ++i) {
    const std::string n = std::to_string(i);
    text.append("t").append(n).append(" | Tus | k").append(n).append("\n");
  }
  text += "bir | Harita Tuslari | iki\n";  // one line may feed several roles
  const TraceSummary summary = AnalyzeTrace(text);
  ASSERT_EQ(summary.actions.size(), 10u);
  EXPECT_EQ(summary.actions.front(), "t4  Tus: k4");
  EXPECT_EQ(summary.actions[8], "t12  Tus: k12");
  EXPECT_EQ(summary.region, "iki");
  EXPECT_EQ(summary.actions.back(), "bir  Harita Tuslari: iki");
}

}  // namespace
}  // namespace dl
