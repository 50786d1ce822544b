// URL text helpers for the patch server's addresses. Pure byte text (UTF-8),
// no I/O, thread-safe.
#pragma once

#include <string>
#include <string_view>

namespace dl {

// True when the text begins with "http://" or "https://" (ASCII letters in any
// case).
bool IsAbsoluteUrl(std::string_view text);

// An absolute http(s) address the launcher may hand to the system to open:
// without quotes, blanks or control characters, which the system's opener
// could read as the end of the address and the start of arguments.
bool IsOpenableUrl(std::string_view text);

// The address `reference` names when read relative to `base`: an absolute
// reference as it is; one starting with '/' on the base's scheme and host; any
// other in the base's folder (the base up to its last '/', its query and
// fragment dropped). A base without "://" leaves the reference unchanged.
std::string ResolveUrl(std::string_view base, std::string_view reference);

}  // namespace dl
