#include "report_server/report_signature.h"

#include <gtest/gtest.h>

namespace dl {
namespace {

TEST(ReportSignatureTest, ReadsTheHeaderBlockOfBothKindsOfReport) {
  const std::string launcher =
      "Tur: cokme\r\nHesap: ali\r\nKarakter: -\r\nBolge: Kuzey\r\nKonum: -\r\nSurum: 1.4.2\r\n"
      "Hata: Erişim ihlali (geçersiz bellek okuma / yazma) (0xC0000005) @ Oyun.exe + 0x1a2b\r\n"
      "Zaman: 14.12.2026 19:00:00\r\n\r\n==================== NE OLDU ====================\r\nHata: başka\r\n";
  const ReportSignature s = ReadSignature(launcher, "cokme");
  EXPECT_EQ(s.type, "cokme");
  EXPECT_EQ(s.error, "Erişim ihlali (geçersiz bellek okuma / yazma) (0xC0000005) @ Oyun.exe + 0x1a2b");
  EXPECT_EQ(s.version, "1.4.2");
  EXPECT_EQ(s.key.size(), 16u);

  // The same crash in another version and from another account is the same group.
  std::string later = launcher;
  later.replace(later.find("1.4.2"), 5, "1.5.0");
  later.replace(later.find("ali"), 3, "veli");
  EXPECT_EQ(ReadSignature(later, "cokme").key, s.key);
  EXPECT_EQ(ReadSignature(later, "cokme").version, "1.5.0");

  // Another offset is another group; so is another type with the same error.
  std::string other = launcher;
  other.replace(other.find("0x1a2b"), 6, "0x1a2c");
  EXPECT_NE(ReadSignature(other, "cokme").key, s.key);
  std::string donma = launcher;
  donma.replace(donma.find("cokme"), 5, "donma");
  EXPECT_NE(ReadSignature(donma, "donma").key, s.key);

  const ReportSignature game =
      ReadSignature("Tur: hata\nHesap: -\nBolge: -\nHata: Doku yüklenemedi\nDosya: hata_1.txt\nSurum: -\n\n", "hata");
  EXPECT_EQ(game.type, "hata");
  EXPECT_EQ(game.error, "Doku yüklenemedi");
  EXPECT_EQ(game.version, "-");
}

TEST(ReportSignatureTest, AnyBodyGivesAPrintableSignature) {
  const struct {
    const char* name;
    std::string body;
    const char* type;
    const char* error;
  } rows[] = {
      {"no header lines", "just text", "hata", "-"},
      {"empty", "", "assert", "-"},
      {"binary", std::string("\0\xff\xfe:Hata:\x01", 8), "donma", "-"},
      {"invalid UTF-8 and controls in the value", "Hata: a\xc3\x28\x07z\r\n", "hata", "a?(?z"},
      {"header lines after the block are not read", "x\r\n\r\nHata: sonra\r\n", "hata", "-"},
  };
  for (const auto& row : rows) {
    const ReportSignature s = ReadSignature(row.body, row.type);
    EXPECT_EQ(s.type, row.type) << row.name;
    EXPECT_EQ(s.error, row.error) << row.name;
    EXPECT_EQ(s.version, "-") << row.name;
  }
  const ReportSignature longLine = ReadSignature("Hata: " + std::string(2000, 'x') + "\xc4\x9f", "hata");
  EXPECT_LE(longLine.error.size(), 300u);
  EXPECT_EQ(PrintableLine("ağ\xc4", 10), "ağ?");
  EXPECT_EQ(PrintableLine("ağç", 4), "ağ");  // never half a character
  EXPECT_EQ(PrintableLine("\xed\xa0\x80", 10), "???");  // a UTF-16 surrogate is not a character
}

}  // namespace
}  // namespace dl
