// Shortening a text to one line of a given width: the longest start of it that
// fits with "…" after it. The width comes from a measuring function, so the
// choice is the same whatever draws the text.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace dl {

// Width of a text in the caller's units (any function that grows with the text).
using MeasureText = std::function<float(std::wstring_view)>;

// `text` + `suffix` when it fits `width`; otherwise the longest start of `text`
// (blanks at its end dropped, surrogate pairs kept whole) + "…" + `suffix`
// that fits; just "…" + `suffix` when no letter fits, and empty when even that
// does not fit.
std::wstring FitOnOneLine(const std::wstring& text, const std::wstring& suffix, float width,
                          const MeasureText& measure);

}  // namespace dl
