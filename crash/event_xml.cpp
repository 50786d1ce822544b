#include "crash/event_xml.h"

// Field extraction from a rendered event record.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"

namespace dl {
namespace {

struct DataItem {
  std::wstring name;
  std::wstring text;
};

// The value between the quote found at `at` and the next same quote; empty
// when there is no quote there or no closing one.
std::wstring QuotedAt(std::wstring_view xml, size_t at) {
  if (at >= xml.size() || (xml[at] != L'"' && xml[at] != L'\'')) return {};
  const size_t close = xml.find(xml[at], at + 1);
  if (close == std::wstring_view::npos) return {};
  return std::wstring(xml.substr(at + 1, close - at - 1));
}

void ReplaceAll(std::wstring& text, std::wstring_view from, std::wstring_view to) {
  size_t at = 0;
  while ((at = text.find(from, at)) != std::wstring::npos) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
}

// "&amp;" goes last, so "&amp;lt;" stays the text "&lt;".
std::wstring DecodeEntities(std::wstring text) {
  ReplaceAll(text, L"&lt;", L"<");
  ReplaceAll(text, L"&gt;", L">");
  ReplaceAll(text, L"&quot;", L"\"");
  ReplaceAll(text, L"&apos;", L"'");
  ReplaceAll(text, L"&amp;", L"&");
  return text;
}

bool ReadNumber(std::wstring_view text, size_t& at, int64_t& value) {
  const size_t start = at;
  value = 0;
  while (at < text.size() && text[at] >= L'0' && text[at] <= L'9' && at - start < 12) {
    value = value * 10 + (text[at] - L'0');
    ++at;
  }
  return at > start;
}

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
  year -= month <= 2;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yearOfEra = year - era * 400;
  const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

// "YYYY-MM-DDTHH:MM:SS[.fffffff]..." (UTC) as a FILETIME; 0 when malformed.
uint64_t ParseSystemTime(std::wstring_view text) {
  int64_t parts[6];
  const wchar_t separators[6] = {L'-', L'-', L'T', L':', L':', 0};
  size_t at = 0;
  for (int i = 0; i < 6; ++i) {
    if (!ReadNumber(text, at, parts[i])) return 0;
    if (separators[i]) {
      if (at >= text.size() || text[at] != separators[i]) return 0;
      ++at;
    }
  }
  const int64_t year = parts[0], month = parts[1], day = parts[2];
  if (year < 1601 || year > 30827 || month < 1 || month > 12 || day < 1 || day > 31 || parts[3] > 23 || parts[4] > 59 ||
      parts[5] > 60) {
    return 0;
  }
  uint64_t ticks = 0;
  if (at < text.size() && text[at] == L'.') {
    ++at;
    uint64_t scale = kFileTimeTicksPerSecond;
    while (at < text.size() && text[at] >= L'0' && text[at] <= L'9' && scale > 1) {
      scale /= 10;
      ticks += static_cast<uint64_t>(text[at] - L'0') * scale;
      ++at;
    }
  }
  const int64_t seconds = DaysFromCivil(year, month, day) * 86400 + parts[3] * 3600 + parts[4] * 60 + parts[5];
  const int64_t fileTime =
      seconds * static_cast<int64_t>(kFileTimeTicksPerSecond) + static_cast<int64_t>(kUnixEpochAsFileTime);
  return fileTime > 0 ? static_cast<uint64_t>(fileTime) + ticks : 0;
}

std::vector<DataItem> ReadDataItems(std::wstring_view xml) {
  std::vector<DataItem> items;
  const size_t begin = xml.find(L"<EventData");
  if (begin == std::wstring_view::npos) return items;
  size_t end = xml.find(L"</EventData>", begin);
  if (end == std::wstring_view::npos) end = xml.size();
  const std::wstring_view data = xml.substr(0, end);
  size_t at = begin + 10;
  while ((at = data.find(L"<Data", at)) != std::wstring_view::npos) {
    const size_t tagEnd = data.find(L'>', at);
    if (tagEnd == std::wstring_view::npos) break;
    const std::wstring_view tag = data.substr(at, tagEnd - at);
    DataItem item;
    const size_t name = tag.find(L"Name=");
    if (name != std::wstring_view::npos) item.name = QuotedAt(tag, name + 5);
    if (tag.empty() || tag.back() != L'/') {
      size_t close = data.find(L"</Data>", tagEnd + 1);
      if (close == std::wstring_view::npos) close = data.size();
      item.text = DecodeEntities(std::wstring(data.substr(tagEnd + 1, close - tagEnd - 1)));
      at = close;
    } else {
      at = tagEnd + 1;
    }
    items.push_back(std::move(item));
  }
  return items;
}

// By name, else by position; empty when there are too few items.
std::wstring Item(const std::vector<DataItem>& items, std::wstring_view name, size_t position) {
  for (const DataItem& item : items) {
    if (item.name == name) return item.text;
  }
  return position < items.size() ? items[position].text : std::wstring();
}

}  // namespace

bool ParseEventXml(const std::wstring& xml, CrashEvent& event) {
  event = CrashEvent();
  const size_t idTag = xml.find(L"<EventID");
  if (idTag == std::wstring::npos) return false;
  size_t at = xml.find(L'>', idTag);
  if (at == std::wstring::npos) return false;
  ++at;
  int64_t id = 0;
  if (!ReadNumber(xml, at, id) || id > INT32_MAX) return false;
  event.eventId = static_cast<int32_t>(id);

  const size_t provider = xml.find(L"<Provider Name=");
  if (provider != std::wstring::npos) event.provider = QuotedAt(xml, provider + 15);
  const size_t created = xml.find(L"SystemTime=");
  if (created != std::wstring::npos) event.created = ParseSystemTime(QuotedAt(xml, created + 11));

  const std::vector<DataItem> items = ReadDataItems(xml);
  if (event.eventId == 1000) {
    event.appName = Item(items, L"AppName", 0);
    event.appVersion = Item(items, L"AppVersion", 1);
    event.moduleName = Item(items, L"ModuleName", 3);
    event.moduleVersion = Item(items, L"ModuleVersion", 4);
    event.exceptionCode = Item(items, L"ExceptionCode", 6);
    event.faultingOffset = Item(items, L"FaultingOffset", 7);
    event.processId = Item(items, L"ProcessId", 8);
    event.modulePath = Item(items, L"ModulePath", 11);
    event.reportId = Item(items, L"IntegratorReportId", 12);
  } else if (event.eventId == 1001) {
    event.eventName = Item(items, L"EventName", 2);
    event.appName = Item(items, L"P1", 5);
    event.appVersion = Item(items, L"P2", 6);
    event.moduleName = Item(items, L"P4", 8);
    event.moduleVersion = Item(items, L"P5", 9);
    event.exceptionCode = Item(items, L"P7", 11);
    event.faultingOffset = Item(items, L"P8", 12);
    event.reportId = Item(items, L"ReportId", 19);
  }
  event.found = !event.appName.empty();
  return true;
}

}  // namespace dl
