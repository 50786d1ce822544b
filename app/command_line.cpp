#include "app/command_line.h"

#include <string_view>

#include "base/number_text.h"
#include "base/process.h"
#include "base/unicode.h"

namespace dl {
namespace {

// Numbers are ASCII, so reading the UTF-8 form reads the same digits and blanks.
int32_t IntegerValue(const std::wstring& text) {
  int32_t value = 0;
  ParseLeadingInt32(ToUtf8(text), value);
  return value;
}

float FloatValue(const std::wstring& text) {
  float value = 0.0f;
  ParseLeadingFloat(ToUtf8(text), value);
  return value;
}

void AppendInjectPieces(const std::wstring& list, std::vector<std::wstring>& out) {
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find_first_of(L";,", start);
    if (end == std::wstring::npos) end = list.size();
    if (end > start) out.push_back(list.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace

CommandLineOptions ParseArguments(const std::vector<std::wstring>& args) {
  CommandLineOptions o;
  const size_t count = args.size();
  for (size_t i = 1; i < count; ++i) {
    const std::wstring& arg = args[i];
    const bool hasNext = i + 1 < count;

    if (arg == L"--guncellendi") {
      o.updated = true;
      continue;
    }
    if (arg == L"--konum" && hasNext) {
      const std::wstring& value = args[++i];
      const size_t comma = value.find(L',');
      if (comma != std::wstring::npos) {
        o.hasPosition = true;
        o.positionX = IntegerValue(value.substr(0, comma));
        o.positionY = IntegerValue(value.substr(comma + 1));
      }
      continue;
    }
    o.forwardedArgs.push_back(arg);

    // Options with a value take the next argument whatever it looks like; as
    // the last argument they match nothing and are only forwarded.
    auto takeValue = [&](std::wstring_view name) -> const std::wstring* {
      if (arg != name || !hasNext) return nullptr;
      const std::wstring& value = args[++i];
      o.forwardedArgs.push_back(value);
      return &value;
    };

    if (const std::wstring* v = takeValue(L"--kok")) {
      o.root = *v;
    } else if (const std::wstring* v = takeValue(L"--url")) {
      o.serverUrl = ToUtf8(*v);
    } else if (const std::wstring* v = takeValue(L"--onizleme")) {
      o.previewOutput = *v;
    } else if (const std::wstring* v = takeValue(L"--test-ekran")) {
      o.testScreen = *v;
    } else if (const std::wstring* v = takeValue(L"--test-olcek")) {
      o.testScale = FloatValue(*v);
    } else if (const std::wstring* v = takeValue(L"--onizleme-durum")) {
      o.previewState = *v;
    } else if (const std::wstring* v = takeValue(L"--onizleme-uzerinde")) {
      o.previewHover = ToUtf8(*v);
    } else if (const std::wstring* v = takeValue(L"--exe")) {
      o.exeOverride = *v;
    } else if (const std::wstring* v = takeValue(L"--args")) {
      o.argsOverride = *v;
    } else if (const std::wstring* v = takeValue(L"--inject")) {
      AppendInjectPieces(*v, o.injectList);
    } else if (arg == L"--izle") {
      o.watch = true;
    } else if (arg == L"--hata-isle") {
      o.crashJob = true;
    } else if (const std::wstring* v = takeValue(L"--oyun-exe")) {
      o.gameExe = *v;
    } else if (const std::wstring* v = takeValue(L"--hata-olay-ara")) {
      o.eventProbeApp = *v;
      if (i + 1 < count) {
        const std::wstring& minutes = args[++i];
        o.forwardedArgs.push_back(minutes);
        o.eventProbeMinutes = IntegerValue(minutes);
      }
    } else if (arg == L"--enjekte-dene") {
      o.tryInject = true;
    } else if (arg == L"--sessiz") {
      o.silent = true;
    } else if (arg == L"--onar") {
      o.repair = true;
    } else if (arg == L"--baslat") {
      o.autoStart = true;
    }
  }
  return o;
}

CommandLineOptions ParseCommandLine() { return ParseArguments(ProcessArguments()); }

std::wstring QuoteArgument(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;

  // Backslashes are literal unless they precede a quote, where each pair stands
  // for one backslash; the closing quote counts as such a quote.
  std::wstring out = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    out += c;
    backslashes = 0;
  }
  out.append(backslashes * 2, L'\\');
  out += L'"';
  return out;
}

}  // namespace dl
