#include "base/text.h"

#include "base/format.h"
#include "base/unicode.h"

namespace dl {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string Trim(std::string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return std::string(text.substr(begin, end - begin));
}

std::vector<std::string> Split(std::string_view text, std::string_view separators) {
  std::vector<std::string> pieces;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find_first_of(separators, start);
    std::string piece = Trim(text.substr(start, end == std::string_view::npos ? text.npos : end - start));
    if (!piece.empty()) pieces.push_back(std::move(piece));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return pieces;
}

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && EqualsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

std::string PathKey(std::string_view relativePath) {
  bool ascii = true;
  for (char c : relativePath) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) {
    std::string key(relativePath);
    for (char& c : key) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (c == '\\') c = '/';
    }
    return key;
  }
  std::wstring wide = ToUpperWide(ToUtf16(relativePath));
  for (wchar_t& c : wide)
    if (c == L'\\') c = L'/';
  return ToUtf8(wide);
}

std::string LowerHex(const uint8_t* bytes, size_t length) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out(length * 2, '\0');
  for (size_t i = 0; i < length; ++i) {
    out[2 * i] = kDigits[bytes[i] >> 4];
    out[2 * i + 1] = kDigits[bytes[i] & 0x0F];
  }
  return out;
}

bool IsSha256Hex(std::string_view text) {
  if (text.size() != 64) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::wstring FormatBytes(uint64_t bytes) {
  if (bytes < 1024) return FormatText(L"%llu B", static_cast<unsigned long long>(bytes));
  static constexpr const wchar_t* kUnits[] = {L"KB", L"MB", L"GB", L"TB"};
  double x = static_cast<double>(bytes) / 1024.0;
  int unit = 0;
  while (x >= 1024.0 && unit < 3) {
    x /= 1024.0;
    ++unit;
  }
  std::wstring text = FormatText(L"%.1f %s", x, kUnits[unit]);
  for (wchar_t& c : text)
    if (c == L'.') c = L',';
  return text;
}

}  // namespace dl
