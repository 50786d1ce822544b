#include "crash/crash_job.h"

#include <algorithm>
#include <optional>

#include "base/clock.h"
#include "base/data_files.h"
#include "base/files.h"
#include "base/format.h"
#include "base/launcher_log.h"
#include "base/named_lock.h"
#include "base/unicode.h"
#include "crash/crash_event.h"
#include "crash/crash_report.h"
#include "crash/job_state.h"
#include "crash/report_files.h"
#include "crash/report_text.h"
#include "crash/report_upload.h"
#include "crash/report_vocabulary.h"
#include "crash/session_file.h"
#include "crash/text_tail.h"
#include "crash/trace_summary.h"
#include "crypto/root_hash.h"
#include "game/running_clients.h"

namespace dl {
namespace {

constexpr uint32_t kLockWaitMs = 60000;
constexpr uint64_t kSecond = kFileTimeTicksPerSecond;
constexpr uint64_t kRunOwnershipMargin = 10 * kSecond;
constexpr uint64_t kEventLeadBeforeStart = 60 * kSecond;
constexpr uint64_t kEventTailAfterEnd = 120 * kSecond;
constexpr uint64_t kEventAroundFiles = 180 * kSecond;
constexpr size_t kKeepLauncherReports = 20;
constexpr size_t kKeepQueued = 50;

const wchar_t kVerdictWatched[] = L"BEKLENMEDİK KAPANMA — düzgün çıkış (temiz_cikis) kaydı yok";
const wchar_t kVerdictUnwatched[] =
    L"ÖNCEKİ OTURUM DÜZGÜN KAPANMADI — launcher izlemiyordu (oyun doğrudan açılmış ya da launcher kapatılmış)";

// One evidence file of the game's Hata folder.
struct Evidence {
  bool exists = false;  // present and readable
  uint64_t lastWrite = 0;
  uint64_t size = 0;
  std::string text;
};

Evidence ReadEvidence(const std::wstring& path) {
  Evidence evidence;
  const FileStat stat = StatFile(path);
  if (!stat.exists || stat.isDirectory) return evidence;
  if (!ReadTextTail(path, evidence.text)) return evidence;
  evidence.exists = true;
  evidence.lastWrite = stat.lastWrite;
  evidence.size = stat.size;
  return evidence;
}

std::wstring In(const std::wstring& folder, const std::wstring& name) { return folder + kNativeSeparator + name; }

// The caller's line about the launcher's own report, by what became of it.
std::wstring CrashMessage(const ReportDelivery& delivery) {
  switch (delivery.fate) {
    case ReportFate::Sent: return L"Oyun çöktü: hata raporu yazıldı ve gönderildi.";
    case ReportFate::Refused:
      return FormatText(L"Oyun çöktü: hata raporu yazıldı; sunucu raporu kabul etmedi (HTTP %lu).",
                        static_cast<unsigned long>(delivery.status));
    case ReportFate::Queued:
      return L"Oyun çöktü: hata raporu yazıldı (sunucuya ulaşılamadı; sonraki açılışta gönderilecek).";
    case ReportFate::Lost: break;
  }
  return L"Oyun çöktü: hata raporu yazıldı; gönderilemedi ve kuyruğa da yazılamadı.";
}

// The name of this job's report: its second, and "_2", "_3" … after it when an
// earlier report of the same second holds that name in the Hata folder or its
// queue, so two jobs within one second never write over each other's report.
std::wstring ReportFileName(const std::wstring& hataFolder, const std::wstring& queueFolder) {
  const CalendarTime now = LocalNow();
  const std::wstring stem = FormatText(L"launcher_cokme_%04u%02u%02u-%02u%02u%02u", now.year, now.month, now.day,
                                       now.hour, now.minute, now.second);
  std::wstring name = stem + L".txt";
  for (int n = 2; n < 1000 && (StatFile(In(hataFolder, name)).exists || StatFile(In(queueFolder, name)).exists); ++n)
    name = stem + FormatText(L"_%d.txt", n);
  return name;
}

// What the game left in its Hata folder about its last run, read once per job.
struct RunEvidence {
  Evidence session;
  Evidence trace;
  std::string runId;
  std::string account;
  std::string character;
  std::string version;
  TraceSummary summary;
};

RunEvidence ReadRunEvidence(const std::wstring& hataFolder) {
  RunEvidence run;
  run.session = ReadEvidence(In(hataFolder, L"oturum.txt"));
  run.trace = ReadEvidence(In(hataFolder, L"iz.txt"));
  run.runId = RunIdOf(run.session.exists, run.session.lastWrite, run.session.size);
  const SessionValues values = ParseSessionFile(run.session.text);
  run.account = FindSessionValue(values, kAccountKeys);
  run.character = FindSessionValue(values, kCharacterKeys);
  run.version = FindSessionValue(values, kVersionKeys);
  run.summary = AnalyzeTrace(run.trace.text);
  return run;
}

// The verdict on the run, empty when it needs no report. A run once judged is
// remembered in `state` so that it is judged only once.
std::wstring JudgeRun(const RunEvidence& run, const GameExit* gameExit, bool gameRunning, CrashJobState& state,
                      LauncherLog& log) {
  std::wstring verdict;
  if (gameExit) {
    const bool ours = run.session.exists && run.session.lastWrite + kRunOwnershipMargin >= gameExit->startTime;
    if (ours && HasCleanExitMark(run.session.text)) {
      log.Write(FormatText(L"Oyun düzgün kapandı (PID %lu, kod %lu).", static_cast<unsigned long>(gameExit->pid),
                           static_cast<unsigned long>(gameExit->exitCode)));
      state.runId = run.runId;
    } else if (ours) {
      verdict = kVerdictWatched;
      state.runId = run.runId;
    } else {
      log.Write(FormatText(L"Oyun kapandı (PID %lu, kod %lu); bu oturumun günlüğü yok — rapor üretilmedi.",
                           static_cast<unsigned long>(gameExit->pid), static_cast<unsigned long>(gameExit->exitCode)));
    }
  } else if (!gameRunning && run.session.exists && run.runId != state.runId) {
    if (!HasCleanExitMark(run.session.text)) verdict = kVerdictUnwatched;
    state.runId = run.runId;
  }
  return verdict;
}

// The event log entry of the run's end: around the watched run, or around the
// evidence files of a run nobody watched.
CrashEvent FindRunEvent(const std::wstring& exeName, const GameExit* gameExit, uint64_t filesTime,
                        int32_t eventWaitSeconds) {
  if (exeName.empty()) return {};
  uint64_t windowStart;
  uint64_t windowEnd;
  if (gameExit) {
    windowStart = gameExit->startTime > kEventLeadBeforeStart ? gameExit->startTime - kEventLeadBeforeStart : 0;
    windowEnd = std::max(gameExit->endTime, NowFileTime()) + kEventTailAfterEnd;
  } else {
    windowStart = filesTime > kEventAroundFiles ? filesTime - kEventAroundFiles : 0;
    windowEnd = filesTime + kEventAroundFiles;
  }
  return FindCrashEvent(exeName, gameExit ? gameExit->pid : 0, windowStart, windowEnd, gameExit ? eventWaitSeconds : 0);
}

LauncherReportInput ReportInput(const CrashJobOptions& options, const GameExit* gameExit, const RunEvidence& run,
                                const std::wstring& verdict, const std::wstring& exeName, uint64_t filesTime,
                                const CrashEvent& event) {
  LauncherReportInput input;
  input.verdict = verdict;
  if (gameExit) {
    input.watched = true;
    input.pid = gameExit->pid;
    input.startTime = gameExit->startTime;
    input.exitCode = gameExit->exitCode;
  }
  input.exeName = exeName;
  input.timeText = LocalTimeText(gameExit ? gameExit->endTime : filesTime);
  input.event = event;
  input.account = run.account;
  input.character = run.character;
  input.version = run.version;
  input.trace = run.summary;
  input.haveTrace = run.trace.exists;
  input.traceText = run.trace.text;
  input.haveSession = run.session.exists;
  input.sessionText = run.session.text;
  input.root = options.root;
  input.eventWaitSeconds = options.eventWaitSeconds;
  return input;
}

// Writes the launcher's own report into the Hata folder, keeps the newest
// few, and sends or queues it.
ReportDelivery ReportCrash(const CrashJobOptions& options, const GameExit* gameExit, const RunEvidence& run,
                           const std::wstring& verdict, const std::wstring& hataFolder, UploadContext& upload,
                           CrashJobResult& result, LauncherLog& log) {
  const std::wstring exeName = gameExit ? gameExit->exeName : options.gameExe;
  const uint64_t filesTime = std::max(run.session.lastWrite, run.trace.lastWrite);
  const CrashEvent event = FindRunEvent(exeName, gameExit, filesTime, options.eventWaitSeconds);
  const std::string text = FinishReportText(
      BuildLauncherReport(ReportInput(options, gameExit, run, verdict, exeName, filesTime, event)), options.root);

  const std::wstring fileName = ReportFileName(hataFolder, upload.queueFolder);
  CreateDirectories(hataFolder);
  // A failed write still counts: the text in memory is sent all the same.
  WriteFileAtomic(In(hataFolder, fileName), text.data(), text.size());
  PruneFiles(hataFolder, L"launcher_cokme_*.txt", kKeepLauncherReports);
  result.crashCount = 1;
  result.reportPath = In(hataFolder, fileName);
  log.Write(L"Çökme raporu yazıldı: " + fileName + (event.found ? L" (olay kaydı bulundu)" : L" (olay kaydı yok)"));
  return SendOrQueue(upload, "cokme", text, fileName);
}

// Sends or queues each report the game wrote itself, once; forgets the
// forwarded names whose files are gone.
void ForwardGameReports(const std::wstring& hataFolder, const RunEvidence& run, const std::wstring& root,
                        UploadContext& upload, CrashJobState& state, const std::wstring& statePath) {
  for (const wchar_t* pattern : {L"cokme_*.txt", L"hata_*.txt", L"donma_*.txt"}) {
    for (const std::wstring& name : ListReportFiles(hataFolder, pattern)) {
      const std::string key = ToUtf8(name);
      if (state.forwarded.count(key)) continue;
      std::string body;
      ReadTextTail(In(hataFolder, name), body);
      const std::string text =
          FinishReportText(BuildGameReportText(name, body, run.account, run.summary.region, run.version), root);
      // Neither sent nor queued: left unmarked, so the next job tries it again.
      if (SendOrQueue(upload, ReportType(name), text, name).fate == ReportFate::Lost) continue;
      state.forwarded.insert(key);
      WriteJobState(statePath, state);
    }
  }
  for (auto it = state.forwarded.begin(); it != state.forwarded.end();) {
    it = StatFile(In(hataFolder, ToUtf16(*it))).exists ? std::next(it) : state.forwarded.erase(it);
  }
}

}  // namespace

std::wstring CrashJobLockName(const std::wstring& root) { return RootLockName(L"Local\\DmLauncherHata_", root); }

CrashJobResult RunCrashJob(const CrashJobOptions& options, const GameExit* gameExit) {
  CrashJobResult result;
  const std::wstring hataFolder = In(options.root, L"Hata");
  const std::wstring queueFolder = In(hataFolder, L"gonderilecek");
  if (!StatFile(hataFolder).isDirectory && !gameExit) {
    result.message = L"Hata klasörü yok.";
    return result;
  }

  NamedLock lock;
  uint32_t lockError = 0;
  if (!lock.Take(CrashJobLockName(options.root), kLockWaitMs, &lockError) && lockError == kErrorWaitTimeout) {
    result.message = L"Başka bir hata işi sürüyor.";
    return result;
  }
  // Any other lock failure: the job runs unprotected rather than not at all.

  CreateDirectories(options.dataDir);
  LauncherLog log;
  log.Open(DataFilePath(options.dataDir, kCrashLogFile));
  // Made a link (or junction) by someone who can write in a shared game
  // folder, either would lead the job to read, send and delete another user's
  // files: the job does nothing there.
  for (const std::wstring& folder : {hataFolder, queueFolder}) {
    if ((StatFile(folder).attributes & kAttributeReparsePoint) == 0) continue;
    log.Write(L"GÜVENLİK: " + folder + L" bir bağlantı; hata klasörü kullanılmadı.");
    result.message = L"Hata klasörü bir bağlantı; kullanılmadı.";
    return result;
  }
  const std::wstring statePath = DataFilePath(options.dataDir, kCrashStateFile);
  CrashJobState state = ReadJobState(statePath);

  result.gameRunning = !FindRunningClients(options.root, options.launcherPath).empty();
  const RunEvidence run = ReadRunEvidence(hataFolder);
  const std::wstring verdict = JudgeRun(run, gameExit, result.gameRunning, state, log);

  HttpClient client;
  UploadContext upload;
  upload.noServer = options.reportUrl.empty();
  upload.queueFolder = queueFolder;
  upload.client = &client;
  upload.reportUrl = options.reportUrl;
  upload.result = &result;
  upload.log = &log;

  ReportDelivery crashDelivery;
  if (!verdict.empty()) {
    crashDelivery = ReportCrash(options, gameExit, run, verdict, hataFolder, upload, result, log);
    WriteJobState(statePath, state);
  }
  if (!result.gameRunning && StatFile(hataFolder).isDirectory) {
    ForwardGameReports(hataFolder, run, options.root, upload, state, statePath);
  }

  if (!upload.noServer) ProcessQueue(upload);
  if (StatFile(queueFolder).isDirectory) PruneFiles(queueFolder, kQueuedReportPatterns, kKeepQueued);
  WriteJobState(statePath, state);

  result.serverUnreachable = upload.noServer && !options.reportUrl.empty();
  if (result.crashCount == 1) {
    result.message = CrashMessage(crashDelivery);
  } else if (gameExit) {
    result.message = L"Oyun kapandı.";
  }
  if (result.sentCount != 0 || result.sentFromQueueCount != 0 || result.queuedCount != 0) {
    log.Write(FormatText(L"Özet: çökme %d, gönderilen %d, kuyruktan %d, kuyruğa %d", result.crashCount,
                         result.sentCount, result.sentFromQueueCount, result.queuedCount));
  }
  log.Close();
  return result;
}

}  // namespace dl
