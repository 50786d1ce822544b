/*
 * Builds the plain-text crash reports as UTF-8 with CR LF line ends: the launcher's own report of
 * a run that ended badly, and the short header put before a report file the game wrote.
 * BuildLauncherReport derives the exception code once from the event record. It hands that code to
 * both the summary and the description sections, so they name the same error. The remaining
 * sections read the trace, the session text and the event fields, and a footer closes the text.
 * Every section but the footer ends with an empty line.
 */
#include "crash/crash_report.h"

#include "base/clock.h"
#include "base/format.h"
#include "base/text.h"
#include "base/unicode.h"
#include "crash/report_text.h"
#include "crash/report_vocabulary.h"
#include "crash/text_tail.h"
#include "dl_version.h"

namespace dl {
namespace {

// The game report's Hata line is cut to at most this many bytes.
constexpr size_t kMaxSummaryBytes = 150;

// Collects lines; every line ends with CR LF.
class Lines {
 public:
  // Each Add ends its line with CR LF; AddRaw appends text as given, for blocks that already carry
  // their own line ends.
  void Add(const std::string& line) { text_ += line + "\r\n"; }
  void Add(const std::wstring& line) { Add(ToUtf8(line)); }
  void AddRaw(const std::string& text) { text_ += text; }
  // Moves the text out; call once, when the report is complete.
  std::string Take() { return std::move(text_); }

 private:
  std::string text_;
};

// Empty values print as '-' in the header lines and as bilinmiyor in the prose section, so no line
// ends in a bare label.
std::string OrDash(const std::string& value) { return value.empty() ? "-" : value; }
std::string OrUnknown(const std::string& value) { return value.empty() ? "bilinmiyor" : value; }

// Event 1000 of newer systems already writes the offset with "0x"; it is
// printed once either way.
std::wstring OffsetText(const std::wstring& offset) {
  // 0001a2b3 becomes " + 0x0001a2b3"; 0x00000000000a1b2c keeps its digits behind a single prefix,
  // with the x in either case.
  if (offset.size() > 2 && offset[0] == L'0' && (offset[1] == L'x' || offset[1] == L'X')) {
    return L" + 0x" + offset.substr(2);
  }
  return L" + 0x" + offset;
}

std::wstring CodeText(uint32_t code) {
  // Name followed by the code as eight upper-case hex digits, so 0xC0000005 ends in
  // "(0xC0000005)".
  return ExceptionName(code) + FormatText(L" (0x%08lX)", static_cast<unsigned long>(code));
}

// The head lines dmrapor and the operators' tools read: who, where, which
// version, and the one-line error they group reports by.
void AddSummary(Lines& out, const LauncherReportInput& in, uint32_t code) {
  const CrashEvent& event = in.event;
  std::wstring error;
  // With an exception code the error is its name; without one, only a watched run adds the exit
  // code, since only it has one.
  if (code != 0) {
    error = CodeText(code);
  } else {
    error = L"Beklenmedik kapanma";
    if (in.watched) error += L" (çıkış kodu " + ExitCodeText(in.exitCode) + L")";
  }
  // The module is appended only when the event names one, and its offset only when present.
  if (event.found && !event.moduleName.empty()) {
    error += L" @ " + event.moduleName;
    if (!event.faultingOffset.empty()) error += OffsetText(event.faultingOffset);
  }

  // Fixed header order; the Hata line is the one reports get grouped by, so the same fault should
  // keep producing the same text.
  out.Add(std::string("Tur: cokme"));
  out.Add("Hesap: " + OrDash(in.account));
  out.Add("Karakter: " + OrDash(in.character));
  out.Add("Bolge: " + OrDash(in.trace.region));
  out.Add("Konum: " + OrDash(in.trace.location));
  out.Add("Surum: " + OrDash(in.version));
  out.Add(L"Hata: " + error);
  out.Add(L"Zaman: " + in.timeText);
  out.Add("Asama: " + OrDash(in.trace.stage));
  std::wstring game = L"Oyun: " + in.exeName;
  // PID and exit code exist only for a watched run.
  if (in.watched) {
    game +=
        FormatText(L" (PID %lu, çıkış kodu %s)", static_cast<unsigned long>(in.pid), ExitCodeText(in.exitCode).c_str());
  }
  out.Add(game);
  out.Add(std::string());
}

void AddWhatHappened(Lines& out, const LauncherReportInput& in, uint32_t code) {
  const CrashEvent& event = in.event;
  out.Add(std::string("==================== NE OLDU ===================="));
  out.Add(in.verdict + L".");
  std::wstring when = L"Ne zaman  : " + in.timeText;
  // The start time is known only for a watched run.
  if (in.watched) when += L"  (oyun " + LocalTimeText(in.startTime) + L"'da açılmıştı)";
  out.Add(when);
  out.Add(L"Hata türü : " + (code != 0 ? CodeText(code) : L"hata kodu yok (oyun kendi kapandı ya da kapatıldı)"));
  if (event.found) {
    std::wstring place = L"Çöken yer : " + event.moduleName;
    if (!event.faultingOffset.empty()) place += OffsetText(event.faultingOffset);
    // ModuleLocation says whether the module lies in the game folder, in Windows or elsewhere; an
    // empty path leaves the brackets empty.
    out.Add(place + L"   [" + ModuleLocation(event.modulePath, in.root) + L"]");
    out.Add(L"Modül sürüm: " + event.moduleVersion + L"   ·   oyun sürümü: " + event.appVersion);
  } else {
    out.Add(L"Çöken yer : Windows olay günlüğünde bu oyun sürecine ait çökme kaydı bulunamadı.");
  }
  out.Add(ToUtf8(L"Aşama     : ") + OrUnknown(in.trace.stage));
  std::string region = ToUtf8(L"Bölge     : ") + OrUnknown(in.trace.region);
  if (!in.trace.location.empty()) region += ToUtf8(L"  ·  konum ") + in.trace.location;
  out.Add(region);
  out.Add(std::string());
}

void AddLastActions(Lines& out, const TraceSummary& trace) {
  out.Add(std::string("==================== SON EYLEMLER ===================="));
  for (const std::string& action : trace.actions) out.Add("- " + action);
  // An explicit line keeps the section from looking cut off when the trace held no actions.
  if (trace.actions.empty()) out.Add(L"(iz kaydında kullanıcı eylemi yok)");
  out.Add(std::string());
}

// The tails of the game's own trace and session files.
void AddGameTexts(Lines& out, const LauncherReportInput& in) {
  out.Add(FormatText(L"==================== İZ (iz.txt — son %d satır) ====================",
                     static_cast<int>(kReportTraceLines)));
  if (in.haveTrace) {
    // LastLines gives at most the last N lines, already ending CR LF as the tests show for LF
    // input, so they are appended raw.
    out.AddRaw(LastLines(in.traceText, kReportTraceLines));
  } else {
    out.Add(std::string("(iz.txt yok)"));
  }
  out.Add(std::string());

  out.Add(std::string("==================== OTURUM (oturum.txt) ===================="));
  if (in.haveSession) {
    out.AddRaw(LastLines(in.sessionText, kReportSessionLines));
  } else {
    out.Add(std::string("(oturum.txt yok)"));
  }
  out.Add(std::string());
}

void AddEventRecord(Lines& out, const LauncherReportInput& in) {
  const CrashEvent& event = in.event;
  out.Add(std::string("==================== WINDOWS OLAY KAYDI ===================="));
  if (event.found) {
    std::wstring source = L"Kaynak    : " + event.provider + FormatText(L" (olay %d)", static_cast<int>(event.eventId));
    if (!event.eventName.empty()) source += L" — " + event.eventName;
    out.Add(source);
    out.Add(L"Zaman     : " + LocalTimeText(event.created));
    out.Add(L"Uygulama  : " + event.appName + L" " + event.appVersion);
    out.Add(L"Modül     : " + event.moduleName + L" " + event.moduleVersion);
    out.Add(L"Hata kodu : " + event.exceptionCode);
    out.Add(L"Ofset     : " + event.faultingOffset);
    if (!event.processId.empty()) out.Add(L"Süreç     : " + event.processId);
    if (!event.reportId.empty()) out.Add(L"Rapor no  : " + event.reportId);
  } else if (in.watched) {
    out.Add(FormatText(L"(kayıt yok — %d sn beklendi)", static_cast<int>(in.eventWaitSeconds)));
  } else {
    out.Add(L"(kayıt yok)");
  }
  out.Add(std::string());
}

void AddFooter(Lines& out) {
  out.Add(std::string("---"));
  out.Add(
      L"Bu raporu "
      L"launcher " DL_VERSION_WTEXT L" üretti (oyun bittikten sonra). Yığın / bellek dökümü YOK; yollar maskelendi.");
  out.Add(L"\"Nerede\" için: python araclar\\hata\\hata_oku.py <bu dosya>  (çöken modül + ofset -> işlev / satır)");
}

}  // namespace

std::string BuildLauncherReport(const LauncherReportInput& in) {
  const CrashEvent& event = in.event;
  // Zero stands for no code: no event, an empty code field, or text ParseExceptionCode cannot
  // read.
  const uint32_t code = event.found && !event.exceptionCode.empty() ? ParseExceptionCode(event.exceptionCode) : 0;
  Lines out;
  AddSummary(out, in, code);
  AddWhatHappened(out, in, code);
  AddLastActions(out, in.trace);
  AddGameTexts(out, in);
  AddEventRecord(out, in);
  AddFooter(out);
  return out.Take();
}

std::string BuildGameReportText(const std::wstring& fileName, const std::string& content, const std::string& account,
                                const std::string& region, const std::string& version) {
  std::string summary;
  // The first line with anything left after trimming becomes the summary.
  for (const std::string_view line : TextLines(content)) {
    summary = Trim(line);
    if (!summary.empty()) break;
  }
  // All-blank content falls back to the file name; otherwise CutUtf8 keeps at most 150 bytes
  // without splitting a character.
  summary = summary.empty() ? ToUtf8(fileName) : CutUtf8(summary, kMaxSummaryBytes);
  const std::string name = ToUtf8(fileName);
  // The header ends with an empty line, then the content follows byte for byte, whatever its own
  // line ends.
  return "Tur: " + ReportType(fileName) + "\r\n" + "Hesap: " + OrDash(account) + "\r\n" + "Bolge: " + OrDash(region) +
         "\r\n" + "Hata: " + summary + "\r\n" + "Dosya: " + name + "\r\n" + "Surum: " + OrDash(version) + "\r\n\r\n" +
         content;
}

}  // namespace dl
