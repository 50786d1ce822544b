#include "tests/e2e/launcher_run.h"

#include "base/files.h"
#include "base/format.h"
#include "base/paths.h"
#include "base/unicode.h"

namespace dl {
namespace {

constexpr size_t kTimeStampLength = 13;  // "HH:MM:SS.mmm "

std::string ReadText(const std::wstring& path) {
  std::string bytes;
  ReadWholeFile(path, bytes);
  return bytes;
}

// "HEAD a=1 b=x y" -> {a: 1, b: "x y"}: a value runs to the next " name=".
std::map<std::string, std::string> Fields(const std::string& line) {
  std::map<std::string, std::string> fields;
  size_t at = line.find(' ');
  while (at != std::string::npos) {
    const size_t nameStart = at + 1;
    const size_t equals = line.find('=', nameStart);
    if (equals == std::string::npos) break;
    size_t next = line.find(' ', equals);
    while (next != std::string::npos) {
      const size_t nextEquals = line.find('=', next + 1);
      const size_t nextSpace = line.find(' ', next + 1);
      if (nextEquals != std::string::npos && (nextSpace == std::string::npos || nextEquals < nextSpace)) break;
      next = nextSpace;
    }
    const size_t valueEnd = next == std::string::npos ? line.size() : next;
    fields[line.substr(nameStart, equals - nameStart)] = line.substr(equals + 1, valueEnd - equals - 1);
    at = next;
  }
  return fields;
}

bool HasTimeStamp(const std::string& line) {
  static const char kShape[] = "00:00:00.000 ";
  if (line.size() < kTimeStampLength || line.find('\n') != std::string::npos) return false;
  for (size_t i = 0; i < kTimeStampLength; ++i) {
    const bool digit = kShape[i] == '0';
    if (digit ? (line[i] < '0' || line[i] > '9') : line[i] != kShape[i]) return false;
  }
  return true;
}

std::wstring OutputPath(const std::wstring& folder, int runNumber, const char* kind) {
  return JoinPath(folder, FormatNarrow("run%d.%s.txt", runNumber, kind));
}

}  // namespace

std::string LauncherRun::LogLine(std::string_view prefix) const {
  for (const std::string& text : log)
    if (text.compare(0, prefix.size(), prefix) == 0) return text;
  return "";
}

std::string LauncherRun::Message() const {
  const std::string line = LogLine("SONUÇ (");
  const size_t head = line.find("): ");
  return head == std::string::npos ? "" : line.substr(head + 3);
}

std::vector<std::wstring> SilentArguments(const std::wstring& root, const std::string& url,
                                          const std::vector<std::wstring>& extra) {
  std::vector<std::wstring> arguments = {L"--sessiz", L"--kok", root, L"--url", ToUtf16(url)};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  return arguments;
}

bool StartLauncher(ChildProcess& child, const std::wstring& program, const std::vector<std::wstring>& arguments,
                   const std::wstring& outputFolder, int runNumber) {
  child.RedirectOutput(OutputPath(outputFolder, runNumber, "out"), OutputPath(outputFolder, runNumber, "err"));
  return child.Start(program, arguments);
}

LauncherRun FinishLauncher(ChildProcess& child, const std::wstring& root, const std::wstring& outputFolder,
                           int runNumber, uint32_t timeoutMs) {
  int exitCode = -1;
  const bool finished = child.Wait(timeoutMs, &exitCode);
  if (!finished) child.Kill();
  LauncherRun run = ReadLauncherRun(root, outputFolder, runNumber, exitCode);
  run.finished = finished;
  run.peakMemoryBytes = child.peakMemoryBytes();
  return run;
}

LauncherRun ReadLauncherRun(const std::wstring& root, const std::wstring& outputFolder, int runNumber, int exitCode) {
  LauncherRun run;
  run.finished = true;
  run.exitCode = exitCode;
  run.out = ReadText(OutputPath(outputFolder, runNumber, "out"));
  run.err = ReadText(OutputPath(outputFolder, runNumber, "err"));
  run.log = LogTexts(JoinPath(root, "LauncherData/Launcher.log"), &run.badLogLine);
  run.summaryLine = run.LogLine("OZET sonuc=");
  run.signatureLine = run.LogLine("OZET_IMZA ");
  run.summary = Fields(run.summaryLine);
  run.signature = Fields(run.signatureLine);
  return run;
}

LauncherRun RunLauncher(const std::wstring& program, const std::vector<std::wstring>& arguments,
                        const std::wstring& root, const std::wstring& outputFolder, int runNumber) {
  ChildProcess child;
  if (!StartLauncher(child, program, arguments, outputFolder, runNumber)) {
    LauncherRun run;
    run.err = "cannot start " + ToUtf8(program);
    return run;
  }
  return FinishLauncher(child, root, outputFolder, runNumber, 180000);
}

std::vector<std::string> LogTexts(const std::wstring& path, std::string* badLine) {
  std::vector<std::string> texts;
  const std::string bytes = ReadText(path);
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find("\r\n", start);
    const bool ended = end != std::string::npos;
    if (!ended) end = bytes.size();
    const std::string line = bytes.substr(start, end - start);
    if (badLine != nullptr && badLine->empty() && (!ended || !HasTimeStamp(line))) *badLine = line;
    texts.push_back(line.size() >= kTimeStampLength ? line.substr(kTimeStampLength) : line);
    start = end + 2;
  }
  return texts;
}

std::wstring BuiltLauncher() { return HelperProgramPath("Launcher"); }

}  // namespace dl
