/*
 * Tests the environment-driven event wait, the job-state file, and whole crash jobs run against a
 * local report server whose answers each test chooses. The fixture builds a fresh installation
 * root with a Hata folder and puts the data folder beneath it. Each test writes run, trace and
 * game report files there, then calls RunCrashJob with a game exit, or with null for an unwatched
 * run. It checks the result, the report text, the requests the server saw, the log lines and the
 * state file. Several tests call RunCrashJob more than once on the same folders, so later calls
 * see what earlier ones left.
 */
#include "crash/crash_job.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/clock.h"
#include "base/files.h"
#include "base/named_lock.h"
#include "base/unicode.h"
#include "crash/environment.h"
#include "crash/job_state.h"
#include "crash/report_files.h"
#include "crash/report_text.h"
#include "crash/text_tail.h"
#include "tests/support/fault_server.h"
#include "tests/support/links.h"
#include "tests/support/temp_folder.h"

namespace dl {
namespace {

// FILETIME ticks in one second, used to place a run's start relative to a file's write time.
constexpr uint64_t kSecond = kFileTimeTicksPerSecond;

TEST(CrashJobOptionsTest, EventWaitFromTheEnvironment) {
  std::wstring old;
  // The variable is process-wide: its old value is saved here and put back after the table.
  const bool had = ReadEnvironmentVariable(L"DM_OLAY_BEKLE_SN", old);
  // Sixteen characters exceed the 15-character limit and give 10, while the 15-character row
  // parses as 30; blanks, a sign and trailing junk follow the parse rules.
  const struct {
    const wchar_t* value;  // null: unset
    int32_t seconds;
  } rows[] = {
      {L"30", 30},
      {L"abc", 0},
      {nullptr, 10},
      {L"0000000000000030", 10},  // 16 characters
      {L"", 10},
      {L"  -5x", -5},
      {L"000000000000030", 30},
      {L"+7", 7},
  };
  for (const auto& row : rows) {
    // A null row unsets the variable; otherwise its text is set, including the empty string.
    const std::wstring value = row.value ? row.value : L"";
    ASSERT_TRUE(SetEnvironmentVariableText(L"DM_OLAY_BEKLE_SN", row.value ? &value : nullptr));
    EXPECT_EQ(EventWaitSecondsFromEnvironment(), row.seconds) << (row.value ? ToUtf8(row.value) : "(unset)");
  }
  SetEnvironmentVariableText(L"DM_OLAY_BEKLE_SN", had ? &old : nullptr);

  // The report URL is "hata" resolved beside the manifest, with the query gone.
  const CrashJobOptions options = MakeCrashJobOptions(L"C:\\Oyun", L"C:\\Oyun\\LauncherData",
                                                      "https://patch.example/oyun/manifest.json?x=1", L"", L"L.exe");
  EXPECT_EQ(options.reportUrl, "https://patch.example/oyun/hata");
  EXPECT_EQ(options.gameExe, L"");  // the caller names the game
  EXPECT_EQ(options.launcherPath, L"L.exe");
  // An empty manifest URL leaves no report URL, and the game name passes through unchanged.
  EXPECT_EQ(MakeCrashJobOptions(L"r", L"d", "", L"Game.exe", L"").reportUrl, "");
  EXPECT_EQ(MakeCrashJobOptions(L"r", L"d", "", L"Game.exe", L"").gameExe, L"Game.exe");
}

TEST(JobStateTest, RoundTripAndLenientReading) {
  TempFolder temp;
  const std::wstring path = temp.Join("hata_durum.txt");
  // A missing state file reads as an empty state rather than failing.
  EXPECT_TRUE(ReadJobState(path).runId.empty());
  CrashJobState state;
  state.runId = "134000000000000000_42";
  state.forwarded = {"hata_2.txt", "cokme_1.txt"};
  ASSERT_TRUE(WriteJobState(path, state));
  std::string text;
  ASSERT_TRUE(ReadWholeFile(path, text));
  // The forwarded set is written sorted, one "dosya" line each, after the "oturum" line, every
  // line ending CR LF.
  EXPECT_EQ(text, "oturum 134000000000000000_42\r\ndosya cokme_1.txt\r\ndosya hata_2.txt\r\n");
  // Mixed LF and CR LF endings, an unknown line and a repeated "oturum": reading keeps the last
  // run id and skips what it does not know.
  const std::string odd = "oturum a\nx\ndosya b.txt\r\noturum c\n";
  ASSERT_TRUE(WriteFileAtomic(path, odd.data(), odd.size()));
  const CrashJobState read = ReadJobState(path);
  EXPECT_EQ(read.runId, "c");
  EXPECT_EQ(read.forwarded, (std::set<std::string>{"b.txt"}));
  // A run id is the two numbers joined by '_'; with the first argument false it is empty.
  EXPECT_EQ(RunIdOf(true, 134000000000000000ull, 42), "134000000000000000_42");
  EXPECT_EQ(RunIdOf(false, 1, 2), "");
}

class CrashJobTest : public testing::Test {
 protected:
  void SetUp() override {
    // The report server comes from the test harness; without it every job test would fail on
    // connections, so stop early with a hint.
    ASSERT_NE(FaultServerPort(), 0) << "no fault server: run through ctest (fixture fault_server)";
    ASSERT_FALSE(temp_.path().empty());
    root_ = FullPath(temp_.Join("Oyun"));
    hata_ = root_ + kNativeSeparator + L"Hata";
    ASSERT_TRUE(CreateDirectories(hata_));
    options_.root = root_;
    options_.dataDir = root_ + kNativeSeparator + L"LauncherData";
    options_.gameExe = L"Duskmere.exe";
    // Zero event wait; a watched run's report without an event record prints the wait it was
    // given.
    options_.eventWaitSeconds = 0;
  }

  void Write(const std::string& name, const std::string& text) {
    ASSERT_TRUE(WriteFileAtomic(hata_ + kNativeSeparator + ToUtf16(name), text.data(), text.size()));
  }

  std::string Read(const std::wstring& path) {
    std::string text;
    ReadWholeFile(path, text);
    return text;
  }

  std::vector<std::string> LogLines() {
    std::vector<std::string> lines;
    const std::string text = Read(options_.dataDir + kNativeSeparator + L"Hata.log");
    // Drops the first 13 characters of each line longer than 13, so comparisons skip that
    // fixed-width lead-in; shorter lines stay whole.
    for (const std::string_view line : TextLines(text)) lines.emplace_back(line.substr(line.size() > 13 ? 13 : 0));
    return lines;
  }

  // A watched run that started `age` before the run file was written.
  GameExit Watched(int64_t startAfterFileSeconds) {
    GameExit exit;
    exit.pid = 4242;
    exit.exeName = L"Duskmere.exe";
    // The start is placed relative to the run file's own write time: a negative argument puts it
    // before the file was written, a positive one after.
    const uint64_t written = StatFile(hata_ + kNativeSeparator + L"oturum.txt").lastWrite;
    exit.startTime = written + startAfterFileSeconds * static_cast<int64_t>(kSecond);
    exit.endTime = NowFileTime();
    return exit;
  }

  // Raw state file text from the data folder, read into an initially empty string.
  std::string State() { return Read(options_.dataDir + kNativeSeparator + L"hata_durum.txt"); }

  TempFolder temp_;
  std::wstring root_;
  std::wstring hata_;
  CrashJobOptions options_;
};

TEST_F(CrashJobTest, CleanExitOfAWatchedRunWritesNoReport) {
  // The run file carries the clean-exit marker, so the watched run counts as ended normally.
  Write("oturum.txt", "hesap=Ali\ntemiz_cikis 2026-12-13\n");
  options_.reportUrl = FaultServerUrl(FaultPath("", "hata"));
  const GameExit exit = Watched(-60);
  const CrashJobResult result = RunCrashJob(options_, &exit);
  EXPECT_EQ(result.crashCount, 0);
  EXPECT_EQ(result.message, L"Oyun kapandı.");
  EXPECT_EQ(LogLines(), std::vector<std::string>{"Oyun düzgün kapandı (PID 4242, kod 0)."});
  EXPECT_TRUE(ListReportFiles(hata_, L"launcher_cokme_*.txt").empty());
  // Even a clean run is remembered: the state begins with its run id line.
  EXPECT_EQ(State().rfind("oturum ", 0), 0u);
  EXPECT_GT(State().size(), 10u);  // the run id is stored
}

TEST_F(CrashJobTest, RunFileOlderThanTheRunWritesNoReport) {
  Write("oturum.txt", "hesap=Ali\n");
  // Starting 11 seconds after the file was written puts the file outside the ten-second margin, so
  // it is not this run's log.
  const GameExit exit = Watched(11);
  const CrashJobResult result = RunCrashJob(options_, &exit);
  EXPECT_EQ(result.crashCount, 0);
  EXPECT_EQ(LogLines(),
            std::vector<std::string>{"Oyun kapandı (PID 4242, kod 0); bu oturumun günlüğü yok — rapor üretilmedi."});
  // Inside the ten seconds of margin the file still belongs to the run.
  const GameExit close = Watched(9);
  // Nine seconds is within the margin; the file has no clean-exit marker, so this run counts as a
  // crash.
  EXPECT_EQ(RunCrashJob(options_, &close).crashCount, 1);
}

TEST_F(CrashJobTest, CrashOfAWatchedRunIsReportedAndSent) {
  Write("oturum.txt", "Hesap Ad\xC4\xB1=Ali\nkarakter: Kara\nsurum=1.2\n");
  // The root appears upper-cased with forward slashes inside the trace, so the masking checks
  // below show that it ignores letter case.
  const std::string rootLine = ToUtf8(ToUpperWide(root_)) + "/Data/x.pak";
  Write("iz.txt", "10:00:00 | Bolge | Kuzey\n10:00:01 | UI | Tamam\n10:00:02 | Yukleme | " + rootLine + "\n");
  const std::string path = FaultPath("", "hata");
  options_.reportUrl = FaultServerUrl(path);
  const GameExit exit = Watched(-30);
  const CrashJobResult result = RunCrashJob(options_, &exit);
  EXPECT_EQ(result.crashCount, 1);
  EXPECT_EQ(result.sentCount, 1);
  EXPECT_EQ(result.queuedCount, 0);
  EXPECT_FALSE(result.serverUnreachable);
  EXPECT_EQ(result.message, L"Oyun çöktü: hata raporu yazıldı ve gönderildi.");
  ASSERT_EQ(ListReportFiles(hata_, L"launcher_cokme_*.txt").size(), 1u);
  const std::wstring name = ListReportFiles(hata_, L"launcher_cokme_*.txt")[0];
  EXPECT_EQ(result.reportPath, hata_ + kNativeSeparator + name);

  const std::string report = Read(result.reportPath);
  // Header order is fixed: the region comes from the trace's Bolge line, the character and version
  // from the run file, and the missing location prints as '-'.
  EXPECT_EQ(report.rfind("Tur: cokme\r\nHesap: Ali\r\nKarakter: Kara\r\nBolge: Kuzey\r\nKonum: -\r\nSurum: 1.2\r\n"
                         "Hata: Beklenmedik kapanma (\xC3\xA7\xC4\xB1k\xC4\xB1\xC5\x9F kodu 0 (normal kod))\r\n",
                         0),
            0u)
      << report;
  EXPECT_NE(report.find("BEKLENMED\xC4\xB0K KAPANMA"), std::string::npos);
  EXPECT_NE(report.find("- 10:00:01  UI: Tamam\r\n"), std::string::npos);
  EXPECT_NE(report.find("<oyun>/Data/x.pak"), std::string::npos);  // the root is masked
  EXPECT_EQ(report.find(ToUtf8(ToUpperWide(root_))), std::string::npos);
  EXPECT_NE(report.find("(kay\xC4\xB1t yok \xE2\x80\x94 0 sn beklendi)"), std::string::npos);

  std::string head, body, value;
  // The server's first request body equals the saved report byte for byte, and the report type
  // also travels as a header.
  ASSERT_TRUE(FaultServerRequest(path, 1, head, body));
  EXPECT_EQ(body, report);
  ASSERT_TRUE(FindHeader(head, "X-DM-Rapor-Tur", value));
  EXPECT_EQ(value, "cokme");
  const std::vector<std::string> lines = LogLines();
  // Exactly three log lines; the first two include the report's file name.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "\xC3\x87\xC3\xB6kme raporu yaz\xC4\xB1ld\xC4\xB1: " + ToUtf8(name) + " (olay kayd\xC4\xB1 yok)");
  EXPECT_EQ(lines[1], "G\xC3\xB6nderildi: " + ToUtf8(name));
  EXPECT_EQ(lines[2],
            "\xC3\x96zet: \xC3\xA7\xC3\xB6kme 1, g\xC3\xB6nderilen 1, kuyruktan 0, kuyru\xC4\x9F"
            "a 0");
}

// What the caller is told about the launcher's report follows what became of
// it; a game report that was neither sent nor queued is tried again later.
TEST_F(CrashJobTest, MessageSaysWhatBecameOfTheReport) {
  // Each row runs in its own root against a server path that answers as `items` says.
  const struct {
    const char* name;
    std::string items;  // the report server's answer
    bool blockQueue;    // a file where the queue folder belongs
    std::wstring message;
    bool gameReportSettled;  // hata_1.txt is marked as forwarded
    int requests;            // the launcher's report, the game's, and a queue retry
  } rows[] = {
      {"accepted", "", false, L"Oyun çöktü: hata raporu yazıldı ve gönderildi.", true, 2},
      {"too large", "status=413", false, L"Oyun çöktü: hata raporu yazıldı; sunucu raporu kabul etmedi (HTTP 413).",
       true, 2},
      {"bad request", "status=400", false, L"Oyun çöktü: hata raporu yazıldı; sunucu raporu kabul etmedi (HTTP 400).",
       true, 2},
      {"server error", "status=500", false,
       L"Oyun çöktü: hata raporu yazıldı (sunucuya ulaşılamadı; sonraki açılışta gönderilecek).", true, 3},
      {"server error, queue not writable", "status=500", true,
       L"Oyun çöktü: hata raporu yazıldı; gönderilemedi ve kuyruğa da yazılamadı.", false, 2},
  };
  int index = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CrashJobOptions options = options_;
    // A fresh root per row keeps one row's run file, state and queue from affecting the next.
    options.root = FullPath(temp_.Join("Oyun" + std::to_string(++index)));
    options.dataDir = options.root + kNativeSeparator + L"LauncherData";
    const std::wstring hata = options.root + kNativeSeparator + L"Hata";
    const std::wstring queue = hata + kNativeSeparator + L"gonderilecek";
    ASSERT_TRUE(CreateDirectories(hata));
    const std::string session = "hesap=Ali\n";
    ASSERT_TRUE(WriteFileAtomic(hata + kNativeSeparator + L"oturum.txt", session.data(), session.size()));
    // A game report beside the launcher's, whose fate the state file records.
    ASSERT_TRUE(WriteFileAtomic(hata + kNativeSeparator + L"hata_1.txt", "x\n", 2));
    if (row.blockQueue) {
      // A plain file under the queue folder's name, so queuing cannot create that folder.
      ASSERT_TRUE(WriteFileAtomic(queue, "x", 1));
    }
    const std::string path = FaultPath(row.items, "hata");
    options.reportUrl = FaultServerUrl(path);

    GameExit exit;
    exit.pid = 4242;
    exit.exeName = L"Duskmere.exe";
    // Start 30 seconds before the run file was written, so the file belongs to this run.
    exit.startTime = StatFile(hata + kNativeSeparator + L"oturum.txt").lastWrite - 30 * kSecond;
    exit.endTime = NowFileTime();
    const CrashJobResult result = RunCrashJob(options, &exit);
    EXPECT_EQ(result.crashCount, 1);
    EXPECT_EQ(ToUtf8(result.message), ToUtf8(row.message));
    // Only the server error adds the queue retry as a third request; rejections with 400 or 413
    // and the blocked queue stay at two.
    EXPECT_EQ(FaultServerRequestCount(path), row.requests);
    std::string state;
    ReadWholeFile(options.dataDir + kNativeSeparator + L"hata_durum.txt", state);
    // Rejected reports still count as settled; only a report neither sent nor queued stays out of
    // the state.
    EXPECT_EQ(state.find("dosya hata_1.txt") != std::string::npos, row.gameReportSettled) << state;

    if (!row.gameReportSettled) {
      // Once the queue can be written again, the next job sends the game's report.
      ASSERT_TRUE(RemovePath(queue));
      const std::string later = FaultPath("", "hata");
      options.reportUrl = FaultServerUrl(later);
      // Null: no watched run. The unchanged run file was already judged, so no new crash is
      // reported.
      const CrashJobResult next = RunCrashJob(options, nullptr);
      EXPECT_EQ(next.crashCount, 0);
      EXPECT_EQ(next.sentCount, 1);
      std::string head, body;
      ASSERT_TRUE(FaultServerRequest(later, 1, head, body));
      EXPECT_NE(body.find("Dosya: hata_1.txt"), std::string::npos) << body;
      ReadWholeFile(options.dataDir + kNativeSeparator + L"hata_durum.txt", state);
      EXPECT_NE(state.find("dosya hata_1.txt"), std::string::npos) << state;
    }
  }
}

// A Hata folder (or its queue) that is a link leads elsewhere: the job reads,
// sends, writes and deletes nothing there.
TEST_F(CrashJobTest, AHataFolderOrQueueThatIsALinkIsNotUsed) {
  // A folder outside the installation holding a file that must stay untouched.
  const std::wstring elsewhere = temp_.Join("baska_kullanici");
  ASSERT_TRUE(CreateDirectories(elsewhere));
  ASSERT_TRUE(WriteFileAtomic(elsewhere + kNativeSeparator + L"cokme_1.txt", "ozel", 4));
  // First the Hata folder itself is the link, then only its queue subfolder.
  for (const std::wstring& linked : {hata_, hata_ + kNativeSeparator + L"gonderilecek"}) {
    SCOPED_TRACE(ToUtf8(linked));
    // Start from nothing so the link can take the Hata path; for the queue case the real Hata
    // folder is recreated.
    ASSERT_TRUE(RemovePath(hata_));
    if (linked != hata_) {
      ASSERT_TRUE(CreateDirectories(hata_));
    }
    // Making folder links may need rights the test process lacks, so the test is skipped instead
    // of failing.
    if (!MakeFolderLink(linked, elsewhere)) GTEST_SKIP() << "this system cannot make a folder link here";
    CrashJobOptions options = options_;
    options.reportUrl = FaultServerUrl("/rapor-baglanti");
    const CrashJobResult result = RunCrashJob(options, nullptr);
    EXPECT_EQ(ToUtf8(result.message), "Hata klasörü bir bağlantı; kullanılmadı.");
    EXPECT_EQ(ListFolder(elsewhere), std::vector<std::wstring>{L"cokme_1.txt"});
    // The server path is never requested: nothing was read from the linked folder to send.
    EXPECT_EQ(FaultServerRequestCount("/rapor-baglanti"), 0);
    // Removes only the link, leaving the folder it pointed to, ready for the next case.
    ASSERT_TRUE(RemoveFolderLink(linked));
  }
}

TEST_F(CrashJobTest, UnwatchedRunIsJudgedOnce) {
  Write("oturum.txt", "hesap=Ali\n");
  options_.reportUrl = "";  // no server: the report waits in the queue
  CrashJobResult result = RunCrashJob(options_, nullptr);
  EXPECT_EQ(result.crashCount, 1);
  // With no report URL the launcher's report goes to the queue, and the server is not counted as
  // unreachable.
  EXPECT_EQ(result.queuedCount, 1);
  EXPECT_FALSE(result.serverUnreachable);
  EXPECT_EQ(result.message, L"Oyun çöktü: hata raporu yazıldı (sunucuya ulaşılamadı; sonraki açılışta gönderilecek).");
  const std::string report = Read(result.reportPath);
  EXPECT_NE(report.find("\xC3\x96NCEK\xC4\xB0 OTURUM D\xC3\x9CZG\xC3\x9CN KAPANMADI"), std::string::npos);
  // Without a watched exit the report still names the configured game executable.
  EXPECT_NE(report.find("Oyun: Duskmere.exe\r\n"), std::string::npos);
  EXPECT_NE(report.find("(kay\xC4\xB1t yok)\r\n"), std::string::npos);
  const std::wstring queued = hata_ + kNativeSeparator + L"gonderilecek";
  // One queued copy waits in the queue subfolder.
  EXPECT_EQ(ListReportFiles(queued, L"*.txt").size(), 1u);

  // The next start looks at the same run file: nothing new; with a server
  // the queued report goes out.
  const std::string path = FaultPath("", "hata");
  options_.reportUrl = FaultServerUrl(path);
  result = RunCrashJob(options_, nullptr);
  // Same run file as before: the run is not judged again, only the queue is drained, and there is
  // nothing to tell, so the message is empty.
  EXPECT_EQ(result.crashCount, 0);
  EXPECT_EQ(result.sentFromQueueCount, 1);
  EXPECT_TRUE(result.message.empty());
  EXPECT_TRUE(ListReportFiles(queued, L"*.txt").empty());
  EXPECT_EQ(FaultServerRequestCount(path), 1);

  // A run that ended cleanly is remembered without a report.
  Write("oturum.txt", "hesap=Ali\nTemiz \xC3\x87\xC4\xB1k\xC4\xB1\xC5\x9F\n");
  result = RunCrashJob(options_, nullptr);
  EXPECT_EQ(result.crashCount, 0);
  // Still only the one launcher report from the first run: a clean run adds none.
  EXPECT_EQ(ListReportFiles(hata_, L"launcher_cokme_*.txt").size(), 1u);
}

TEST_F(CrashJobTest, GameReportsAreForwardedOnce) {
  // The run ended cleanly, so only the game's own reports are sent.
  Write("oturum.txt", "hesap=Ali\nsurum=1.2\ntemiz_cikis\n");
  Write("cokme_20261213.txt", "\n  Access violation at 0x1234  \nstack\n");
  Write("donma_20261213.txt", "Donma\n");
  Write("launcher_cokme_20261201-000000.txt", "eski");  // the launcher's own: not forwarded
  const std::string path = FaultPath("", "hata");
  options_.reportUrl = FaultServerUrl(path);
  // The cokme file goes out first and the donma file second; the launcher's own report is not
  // among them.
  CrashJobResult result = RunCrashJob(options_, nullptr);
  EXPECT_EQ(result.crashCount, 0);
  EXPECT_EQ(result.sentCount, 2);
  ASSERT_EQ(FaultServerRequestCount(path), 2);
  std::string head, body, type;
  ASSERT_TRUE(FaultServerRequest(path, 1, head, body));
  // The Hata line is the first non-blank line, trimmed; after the blank line the content follows
  // unchanged, blanks and all.
  EXPECT_EQ(body,
            "Tur: cokme\r\nHesap: Ali\r\nBolge: -\r\nHata: Access violation at 0x1234\r\n"
            "Dosya: cokme_20261213.txt\r\nSurum: 1.2\r\n\r\n\n  Access violation at 0x1234  \nstack\n");
  ASSERT_TRUE(FaultServerRequest(path, 2, head, body));
  ASSERT_TRUE(FindHeader(head, "X-DM-Rapor-Tur", type));
  EXPECT_EQ(type, "donma");
  // Both names are recorded as forwarded.
  EXPECT_NE(State().find("dosya cokme_20261213.txt\r\ndosya donma_20261213.txt\r\n"), std::string::npos);

  // A second job forwards nothing: the server still saw only two requests.
  result = RunCrashJob(options_, nullptr);
  EXPECT_EQ(result.sentCount, 0);
  EXPECT_EQ(FaultServerRequestCount(path), 2);

  // Deleting a forwarded file drops its name from the state at the next job, while the other name
  // stays.
  ASSERT_TRUE(RemovePath(hata_ + kNativeSeparator + L"cokme_20261213.txt"));
  RunCrashJob(options_, nullptr);
  EXPECT_EQ(State().find("cokme_20261213.txt"), std::string::npos);
  EXPECT_NE(State().find("dosya donma_20261213.txt"), std::string::npos);
}

TEST_F(CrashJobTest, LongGameReportIsCutNotRefused) {
  // A 300000-byte report whose first line is blank, so the Hata summary comes from the run of
  // 'a's.
  std::string big(300000, 'a');
  big[0] = '\n';
  Write("hata_buyuk.txt", big);
  const std::string path = FaultPath("", "hata");
  options_.reportUrl = FaultServerUrl(path);
  const CrashJobResult result = RunCrashJob(options_, nullptr);
  EXPECT_EQ(result.sentCount, 1);
  std::string head, body;
  ASSERT_TRUE(FaultServerRequest(path, 1, head, body));
  // The sent body is cut to exactly kMaxReportBytes, header included, instead of being refused.
  EXPECT_EQ(body.size(), kMaxReportBytes);
  EXPECT_EQ(body.rfind("Tur: hata\r\n", 0), 0u);
}

TEST_F(CrashJobTest, UnreachableServerQueuesEverything) {
  Write("oturum.txt", "hesap=Ali\n");
  Write("hata_1.txt", "x\n");
  // Port 1 on the loopback address is expected to refuse connections, so every send fails to reach
  // a server.
  options_.reportUrl = "http://127.0.0.1:1/hata";
  const CrashJobResult result = RunCrashJob(options_, nullptr);
  EXPECT_EQ(result.crashCount, 1);
  // Both the launcher's report and the game's go to the queue.
  EXPECT_EQ(result.queuedCount, 2);
  EXPECT_TRUE(result.serverUnreachable);
  EXPECT_EQ(ListReportFiles(hata_ + kNativeSeparator + L"gonderilecek", L"*.txt").size(), 2u);
}

TEST_F(CrashJobTest, NothingWithoutTheHataFolderOrWhileAnotherJobRuns) {
  CrashJobOptions options = options_;
  // A root without a Hata folder: the job stops with a message and creates neither log nor state.
  options.root = temp_.Join("Bos");
  EXPECT_EQ(RunCrashJob(options, nullptr).message, L"Hata klasörü yok.");
  EXPECT_FALSE(StatFile(options_.dataDir).exists);  // no log, no state

  // The lock names of one installation agree whatever the letter case.
  EXPECT_EQ(CrashJobLockName(root_), CrashJobLockName(ToUpperWide(root_)));
  EXPECT_EQ(CrashJobLockName(root_).rfind(L"Local\\DmLauncherHata_", 0), 0u);
  // The name is the 21-character prefix plus 24 more characters, whatever the root's length.
  EXPECT_EQ(CrashJobLockName(root_).size(), 21u + 24u);
}

}  // namespace
}  // namespace dl
