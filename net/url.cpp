#include "net/url.h"

#include "base/text.h"

namespace dl {

bool IsAbsoluteUrl(std::string_view text) {
  return StartsWithNoCase(text, "http://") || StartsWithNoCase(text, "https://");
}

bool IsOpenableUrl(std::string_view text) {
  if (!IsAbsoluteUrl(text)) return false;
  for (const char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7F || c == '"' || c == '\'') return false;
  }
  return true;
}

std::string ResolveUrl(std::string_view base, std::string_view reference) {
  if (IsAbsoluteUrl(reference)) return std::string(reference);

  // "://" must be followed by at least one byte to name a host.
  size_t schemeEnd = std::string_view::npos;
  for (size_t i = 0; i + 3 < base.size(); ++i) {
    if (base.compare(i, 3, "://") == 0) {
      schemeEnd = i;
      break;
    }
  }
  if (schemeEnd == std::string_view::npos) return std::string(reference);

  // The host ends at the path, and also at a query or fragment that follows
  // the host directly ("https://host?x"), which must not leak into the result.
  const size_t hostStart = schemeEnd + 3;
  const size_t hostEnd = base.find_first_of("/?#", hostStart);
  const std::string_view origin = base.substr(0, hostEnd);

  if (!reference.empty() && reference.front() == '/') return std::string(origin).append(reference);

  const std::string_view cut = base.substr(0, base.find_first_of("?#"));
  std::string folder;
  if (hostEnd == std::string_view::npos || base[hostEnd] != '/') {
    folder = std::string(origin) + "/";
  } else {
    folder = std::string(cut.substr(0, cut.rfind('/') + 1));
  }
  return folder.append(reference);
}

}  // namespace dl
