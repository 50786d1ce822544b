// What happens to every report text before it leaves the machine: personal
// paths masked, the length bounded. Thread-safe.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace dl {

inline constexpr size_t kMaxReportBytes = 256000;

// Replaces the full path of `root` by "<oyun>" and then the user's profile
// folder (USERPROFILE, 1 to 259 characters) by "<kullanici>", each with '\'
// and with '/' separators and without regard to letter case. Search texts
// shorter than 4 characters are left alone.
std::string MaskPaths(std::string_view text, const std::wstring& root);

// At most `limit` bytes of UTF-8 text, cut back to the start of a character
// so the text stays valid.
std::string CutUtf8(std::string text, size_t limit);

// CutUtf8 to kMaxReportBytes.
std::string CutReportText(std::string text);

// MaskPaths, then CutReportText: the form in which a report is written,
// queued and sent.
std::string FinishReportText(std::string_view text, const std::wstring& root);

}  // namespace dl
