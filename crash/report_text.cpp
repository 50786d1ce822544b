#include "crash/report_text.h"

#include <algorithm>

#include "base/files.h"
#include "base/unicode.h"
#include "crash/environment.h"

namespace dl {
namespace {

constexpr size_t kMinMaskedLength = 4;
constexpr size_t kMaxProfileLength = 259;

// Replaces every occurrence of `search` (compared upper-cased; the upper-case
// mapping keeps the length, so positions agree) by `replacement`.
void ReplaceNoCase(std::wstring& text, const std::wstring& search, const std::wstring& replacement) {
  if (search.size() < kMinMaskedLength) return;
  const std::wstring upperSearch = ToUpperWide(search);
  const std::wstring upperText = ToUpperWide(text);
  if (upperText.size() != text.size()) return;
  std::wstring out;
  size_t from = 0;
  size_t at;
  while ((at = upperText.find(upperSearch, from)) != std::wstring::npos) {
    out.append(text, from, at - from);
    out += replacement;
    from = at + upperSearch.size();
  }
  if (from == 0) return;
  out.append(text, from, std::wstring::npos);
  text = std::move(out);
}

void MaskBothWays(std::wstring& text, const std::wstring& path, const std::wstring& replacement) {
  ReplaceNoCase(text, path, replacement);
  std::wstring forward = path;
  std::replace(forward.begin(), forward.end(), L'\\', L'/');
  if (forward != path) ReplaceNoCase(text, forward, replacement);
}

}  // namespace

std::string MaskPaths(std::string_view text, const std::wstring& root) {
  std::wstring wide = ToUtf16(text);
  // The root first: a game below the profile then reads "<oyun>", not a
  // partly masked path.
  MaskBothWays(wide, FullPath(root), L"<oyun>");
  std::wstring profile;
  if (ReadEnvironmentVariable(L"USERPROFILE", profile) && !profile.empty() && profile.size() <= kMaxProfileLength) {
    MaskBothWays(wide, profile, L"<kullanici>");
  }
  return ToUtf8(wide);
}

std::string CutUtf8(std::string text, size_t limit) {
  if (text.size() <= limit) return text;
  // Back over continuation bytes to the lead byte of the character that
  // does not fit; a stray continuation byte does not move the cut further.
  size_t end = limit;
  while (end > 0 && limit - end < 3 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  if ((static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) end = limit;
  text.resize(end);
  return text;
}

std::string CutReportText(std::string text) { return CutUtf8(std::move(text), kMaxReportBytes); }

std::string FinishReportText(std::string_view text, const std::wstring& root) {
  return CutReportText(MaskPaths(text, root));
}

}  // namespace dl
