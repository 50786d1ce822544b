#include "ui/text_fit.h"

namespace dl {
namespace {

constexpr wchar_t kEllipsis[] = L"\u2026";

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }
bool IsHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }

// The first `length` characters, blanks at the end dropped, with the ellipsis.
std::wstring Shortened(const std::wstring& text, size_t length, const std::wstring& suffix) {
  if (length > 0 && length < text.size() && IsHighSurrogate(text[length - 1])) --length;
  while (length > 0 && IsBlank(text[length - 1])) --length;
  return text.substr(0, length) + kEllipsis + suffix;
}

}  // namespace

std::wstring FitOnOneLine(const std::wstring& text, const std::wstring& suffix, float width,
                          const MeasureText& measure) {
  std::wstring whole = text + suffix;
  if (measure(whole) <= width) return whole;
  if (measure(Shortened(text, 0, suffix)) > width) return {};
  // Widths grow with the length, so the longest start that fits is found by
  // halving: `fits` always fits, `tooLong` never does.
  size_t fits = 0, tooLong = text.size();
  while (tooLong - fits > 1) {
    const size_t middle = fits + (tooLong - fits) / 2;
    if (measure(Shortened(text, middle, suffix)) <= width)
      fits = middle;
    else
      tooLong = middle;
  }
  return Shortened(text, fits, suffix);
}

}  // namespace dl
