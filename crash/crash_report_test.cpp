/*
 * Tests the report vocabulary helpers and the two report builders. A full crashed-run input is
 * built once, and each launcher-report test changes only the fields it is about. The complete
 * report is compared line by line, and each variant is checked by searching for the fragments that
 * must change. The game-report test checks the header, the summary taken from the content, and the
 * byte limit on that summary.
 */
#include "crash/crash_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/clock.h"
#include "base/files.h"
#include "base/unicode.h"
#include "crash/report_vocabulary.h"
#include "crash/windows_folder.h"
#include "dl_version.h"
#include "tests/support/temp_folder.h"

namespace dl {
namespace {

// Line-by-line comparison, so a failure names the line that differs.
void ExpectSameLines(const std::string& actual, const std::string& expected) {
  // Splits on CR LF only, so a bare LF inside a line stays part of that line and shows up as a
  // difference.
  auto split = [](const std::string& text) {
    std::vector<std::string> lines;
    size_t from = 0;
    size_t at;
    while ((at = text.find("\r\n", from)) != std::string::npos) {
      lines.push_back(text.substr(from, at - from));
      from = at + 2;
    }
    lines.push_back(text.substr(from));  // after the last CR LF: must be empty
    return lines;
  };
  const std::vector<std::string> a = split(actual);
  const std::vector<std::string> e = split(expected);
  // Compare the shared lines first, so a length mismatch still reports where the texts part.
  for (size_t i = 0; i < a.size() && i < e.size(); ++i) EXPECT_EQ(a[i], e[i]) << "line " << i + 1;
  EXPECT_EQ(a.size(), e.size());
}

std::string U8(const std::wstring& text) { return ToUtf8(text); }

TEST(ReportVocabularyTest, ExceptionNamesAndCodes) {
  EXPECT_EQ(ExceptionName(0xC0000005), L"Erişim ihlali (geçersiz bellek okuma / yazma)");
  EXPECT_EQ(ExceptionName(0xE06D7363), L"Yakalanmamış C++ istisnası");
  EXPECT_EQ(ExceptionName(0x80000003), L"Kesme noktası (breakpoint / assert)");
  EXPECT_EQ(ExceptionName(0x12345678), L"bilinmeyen hata kodu");
  // Zero is named the normal code; any other exit code shows in decimal and as eight hex digits.
  EXPECT_EQ(ExitCodeText(0), L"0 (normal kod)");
  EXPECT_EQ(ExitCodeText(3), L"3 (0x00000003)");

  // Leading blanks and a 0x prefix are accepted and trailing text is ignored. Empty or unreadable
  // text gives 0, and the nine-digit 1ffffffff comes out as 0xFFFFFFFF.
  const struct {
    std::wstring text;
    uint32_t code;
  } rows[] = {
      {L"c0000005", 0xC0000005},  {L"0xC0000409", 0xC0000409},     {L"  e06d7363", 0xE06D7363}, {L"", 0}, {L"xyz", 0},
      {L"1ffffffff", 0xFFFFFFFF}, {L"c0000005 extra", 0xC0000005},
  };
  for (const auto& row : rows) EXPECT_EQ(ParseExceptionCode(row.text), row.code) << U8(row.text);
}

TEST(ReportVocabularyTest, ReportTypeFromFileName) {
  // The type is the case-folded word before '_', after an optional launcher_ prefix; an unknown
  // word, a missing '_' or an empty name gives hata.
  const struct {
    std::wstring name;
    std::string type;
  } rows[] = {
      {L"launcher_cokme_20261213-101500.txt", "cokme"},
      {L"Donma_1.txt", "donma"},
      {L"cokme_x.txt", "cokme"},
      {L"assert_a.txt", "assert"},
      {L"HATA_1.txt", "hata"},
      {L"\u00C7\u00F6kme_1.txt", "cokme"},  // Çökme, folded
      {L"launcher_donma_1.txt", "donma"},
      {L"cokme.txt", "hata"},  // the word needs its '_'
      {L"rapor_1.txt", "hata"},
      {L"", "hata"},
  };
  for (const auto& row : rows) EXPECT_EQ(ReportType(row.name), row.type) << U8(row.name);
}

TEST(ReportVocabularyTest, ModuleLocation) {
  TempFolder temp;
  const std::wstring root = temp.Join("Oyun");
  const std::wstring sep(1, kNativeSeparator);
  // An empty module path gives empty text.
  EXPECT_EQ(ModuleLocation(L"", root), L"");
  // Paths inside the root match whatever their letter case.
  EXPECT_EQ(ModuleLocation(ToUpperWide(root) + sep + L"Bin" + sep + L"game.dll", root),
            L"oyun klasöründe (oyunun kendi dosyası)");
  // A sibling folder whose name only starts like the root is not the root.
  EXPECT_EQ(ModuleLocation(root + L"2" + sep + L"x.dll", root), L"oyun klasörü dışında (başka program / sürücü)");
  // Skipped when the Windows folder cannot be found.
  const std::wstring windows = WindowsFolder();
  if (!windows.empty()) {
    EXPECT_EQ(ModuleLocation(windows + L"\\System32\\ntdll.dll", root), L"Windows sistem dosyası");
  }
}

// A watched run with every field set, so each section and each optional line of the launcher
// report appears; other tests start from it and clear what they test.
LauncherReportInput CrashedRun() {
  LauncherReportInput in;
  in.verdict = L"BEKLENMEDİK KAPANMA — düzgün çıkış (temiz_cikis) kaydı yok";
  in.watched = true;
  in.pid = 4242;
  in.startTime = 134000000000000000ull;
  in.exeName = L"Duskmere.exe";
  in.timeText = L"2026-12-13 10:15:00";
  in.event.found = true;
  in.event.eventId = 1000;
  in.event.provider = L"Application Error";
  in.event.created = 134000000100000000ull;
  in.event.appName = L"Duskmere.exe";
  in.event.appVersion = L"1.2.3.4";
  in.event.moduleName = L"render.dll";
  in.event.moduleVersion = L"5.6.7.8";
  in.event.exceptionCode = L"c0000005";
  in.event.faultingOffset = L"0001a2b3";
  in.event.processId = L"0x1092";
  in.event.reportId = L"abc-def";
  // Split literal: a hex escape would otherwise swallow the following e, which is a hex digit.
  in.account =
      "Ay\xC5\x9F"
      "e";
  in.character = "Kara";
  in.version = "1.2";
  in.trace.stage = "oyun";
  in.trace.region = "Kuzey";
  in.trace.location = "10,20";
  in.trace.actions = {"10:00:01  UI: Tamam", "10:00:02  Tus: F1"};
  in.haveTrace = true;
  in.traceText = "a\nb\n";
  in.haveSession = true;
  in.sessionText = "hesap=x";
  // The event's module path is left empty, so the crash location's brackets stay empty in the
  // expected text.
  in.root = L"C:\\Oyun";
  in.eventWaitSeconds = 10;
  return in;
}

TEST(LauncherReportTest, CrashWithEvent) {
  const LauncherReportInput in = CrashedRun();
  const std::string expected =
      "Tur: cokme\r\n"
      "Hesap: Ay\xC5\x9F"
      "e\r\n"
      "Karakter: Kara\r\n"
      "Bolge: Kuzey\r\n"
      "Konum: 10,20\r\n"
      "Surum: 1.2\r\n" +
      U8(L"Hata: Erişim ihlali (geçersiz bellek okuma / yazma) (0xC0000005) @ render.dll + 0x0001a2b3\r\n") +
      "Zaman: 2026-12-13 10:15:00\r\n"
      "Asama: oyun\r\n" +
      U8(L"Oyun: Duskmere.exe (PID 4242, çıkış kodu 0 (normal kod))\r\n") +
      "\r\n"
      "==================== NE OLDU ====================\r\n" +
      U8(L"BEKLENMEDİK KAPANMA — düzgün çıkış (temiz_cikis) kaydı yok.\r\n") +
      U8(L"Ne zaman  : 2026-12-13 10:15:00  (oyun " + LocalTimeText(in.startTime) + L"'da açılmıştı)\r\n") +
      U8(L"Hata türü : Erişim ihlali (geçersiz bellek okuma / yazma) (0xC0000005)\r\n") +
      U8(L"Çöken yer : render.dll + 0x0001a2b3   []\r\n") + U8(L"Modül sürüm: 5.6.7.8   ·   oyun sürümü: 1.2.3.4\r\n") +
      U8(L"Aşama     : oyun\r\n") + U8(L"Bölge     : Kuzey  ·  konum 10,20\r\n") +
      "\r\n"
      "==================== SON EYLEMLER ====================\r\n"
      "- 10:00:01  UI: Tamam\r\n"
      "- 10:00:02  Tus: F1\r\n"
      "\r\n" +
      U8(L"==================== İZ (iz.txt — son 50 satır) ====================\r\n") +
      "a\r\n"
      "b\r\n"
      "\r\n"
      "==================== OTURUM (oturum.txt) ====================\r\n"
      "hesap=x\r\n"
      "\r\n"
      "==================== WINDOWS OLAY KAYDI ====================\r\n"
      "Kaynak    : Application Error (olay 1000)\r\n" +
      U8(L"Zaman     : " + LocalTimeText(in.event.created) + L"\r\n") + "Uygulama  : Duskmere.exe 1.2.3.4\r\n" +
      U8(L"Modül     : render.dll 5.6.7.8\r\n") +
      "Hata kodu : c0000005\r\n"
      "Ofset     : 0001a2b3\r\n" +
      U8(L"Süreç     : 0x1092\r\n") +
      "Rapor no  : abc-def\r\n"
      "\r\n"
      "---\r\n" +
      U8(L"Bu raporu "
         L"launcher"
         L" " DL_VERSION_WTEXT L" üretti (oyun bittikten sonra). Yığın / bellek dökümü YOK; yollar maskelendi.\r\n") +
      U8(L"\"Nerede\" için: python araclar\\hata\\hata_oku.py <bu dosya>  (çöken modül + ofset -> işlev / satır)\r\n");
  // Compared in full, line by line, including the empty piece after the final CR LF.
  ExpectSameLines(BuildLauncherReport(in), expected);
}

TEST(LauncherReportTest, WatchedRunWithoutEvent) {
  LauncherReportInput in = CrashedRun();
  in.event = CrashEvent();
  in.account.clear();
  in.trace = TraceSummary();
  in.haveTrace = false;
  // A CR LF session text must come out with single CR LF ends, not doubled.
  in.sessionText = "bir\r\niki\r\n";
  const std::string text = BuildLauncherReport(in);
  const std::string expectedParts[] = {
      "Hesap: -\r\nKarakter: Kara\r\nBolge: -\r\nKonum: -\r\nSurum: 1.2\r\n" +
          U8(L"Hata: Beklenmedik kapanma (çıkış kodu 0 (normal kod))\r\n"),
      "Asama: -\r\n",
      U8(L"Hata türü : hata kodu yok (oyun kendi kapandı ya da kapatıldı)\r\n"
         L"Çöken yer : Windows olay günlüğünde bu oyun sürecine ait çökme kaydı bulunamadı.\r\n"
         L"Aşama     : bilinmiyor\r\nBölge     : bilinmiyor\r\n\r\n"),
      U8(L"SON EYLEMLER ====================\r\n(iz kaydında kullanıcı eylemi yok)\r\n\r\n"),
      U8(L"son 50 satır) ====================\r\n(iz.txt yok)\r\n\r\n"),
      "OTURUM (oturum.txt) ====================\r\nbir\r\niki\r\n\r\n",
      U8(L"OLAY KAYDI ====================\r\n(kayıt yok — 10 sn beklendi)\r\n\r\n---\r\n"),
  };
  // Each fragment must appear somewhere in the report; the rest is not compared.
  for (const std::string& part : expectedParts) EXPECT_NE(text.find(part), std::string::npos) << part;
}

TEST(LauncherReportTest, UnwatchedRunAndEventOffsetWithPrefix) {
  LauncherReportInput in = CrashedRun();
  // Unwatched: no PID, exit code or start time appear. The 0x-prefixed code and offset must show
  // one prefix each.
  in.watched = false;
  in.verdict = L"ÖNCEKİ OTURUM DÜZGÜN KAPANMADI";
  in.event.eventId = 1001;
  in.event.eventName = L"APPCRASH";
  in.event.exceptionCode = L"0xe06d7363";
  in.event.faultingOffset = L"0x00000000000a1b2c";
  in.event.processId.clear();
  in.event.reportId.clear();
  in.haveSession = false;
  const std::string text = BuildLauncherReport(in);
  const std::string expectedParts[] = {
      U8(L"Hata: Yakalanmamış C++ istisnası (0xE06D7363) @ render.dll + 0x00000000000a1b2c\r\n"),
      "Oyun: Duskmere.exe\r\n\r\n",
      U8(L"Ne zaman  : 2026-12-13 10:15:00\r\nHata türü"),
      U8(L"(oturum.txt yok)\r\n\r\n"),
      U8(L"Kaynak    : Application Error (olay 1001) — APPCRASH\r\n"),
      "Ofset     : 0x00000000000a1b2c\r\n\r\n---",
  };
  for (const std::string& part : expectedParts) EXPECT_NE(text.find(part), std::string::npos) << part;
  // Empty process and report ids drop their lines entirely.
  EXPECT_EQ(text.find("Rapor no"), std::string::npos);
  EXPECT_EQ(text.find(U8(L"Süreç")), std::string::npos);
}

TEST(LauncherReportTest, NoEventAndNoWatch) {
  LauncherReportInput in = CrashedRun();
  in.watched = false;
  // Neither watched nor event found: the error line is bare, and the record section says only that
  // none exists.
  in.event = CrashEvent();
  const std::string text = BuildLauncherReport(in);
  EXPECT_NE(text.find("Hata: Beklenmedik kapanma\r\n"), std::string::npos);
  EXPECT_NE(text.find(U8(L"OLAY KAYDI ====================\r\n(kayıt yok)\r\n\r\n")), std::string::npos);
}

TEST(GameReportTest, HeaderBeforeTheContent) {
  // Leading empty and blank lines are skipped; the first real line is trimmed on both sides, and
  // the content still follows unchanged.
  const std::string content = "\r\n   \n  Assertion failed: x > 0  \r\nstack...\n";
  ExpectSameLines(BuildGameReportText(L"assert_20261213.txt", content, "Ali", "", "1.2"),
                  "Tur: assert\r\nHesap: Ali\r\nBolge: -\r\nHata: Assertion failed: x > 0\r\n"
                  "Dosya: assert_20261213.txt\r\nSurum: 1.2\r\n\r\n" +
                      content);
  // No text at all: the file name stands in; a long line is cut to 150
  // bytes without splitting a character.
  EXPECT_NE(BuildGameReportText(L"donma_1.txt", " \n", "", "", "").find("Hata: donma_1.txt\r\n"), std::string::npos);
  // 201 bytes, cut to the first 150.
  const std::string longLine = "x" + std::string(200, 'y');
  std::string turkish;
  // The 'a' plus 74 two-byte characters make 149 bytes; one more character would make 151, over
  // the limit, so it is left out whole.
  for (int i = 0; i < 100; ++i) turkish += "\xC5\x9F";  // ş: 2 bytes each
  EXPECT_NE(BuildGameReportText(L"hata_1.txt", longLine, "", "", "").find("Hata: " + longLine.substr(0, 150) + "\r\n"),
            std::string::npos);
  EXPECT_NE(
      BuildGameReportText(L"hata_1.txt", "a" + turkish, "", "", "").find("Hata: a" + turkish.substr(0, 148) + "\r\n"),
      std::string::npos);
}

}  // namespace
}  // namespace dl
