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

std::string CutReportText(std::string text) {
  if (text.size() <= kMaxReportBytes) return text;
  size_t end = kMaxReportBytes;
  // Back over continuation bytes to the lead byte of the cut character.
  size_t back = end;
  while (back > 0 && end - back < 4 && (static_cast<unsigned char>(text[back]) & 0xC0) == 0x80) --back;
  if ((static_cast<unsigned char>(text[back]) & 0xC0) != 0x80) end = back;
  text.resize(end);
  return text;
}

std::string FinishReportText(std::string_view text, const std::wstring& root) {
  return CutReportText(MaskPaths(text, root));
}

}  // namespace dl
