/*
 * Decides whether a text may name a mirror from its scheme, the character after the scheme and the
 * absence of blanks and control bytes, and turns a server folder URL into its manifest URL.
 */
#include "release/server_url.h"

#include "base/text.h"

namespace dl {

bool IsMirrorUrl(std::string_view url) {
  size_t hostStart = 0;
  if (StartsWithNoCase(url, "https://")) {
    hostStart = 8;
  } else if (StartsWithNoCase(url, "http://")) {
    hostStart = 7;
  } else {
    return false;
  }
  for (char ch : url) {
    const auto c = static_cast<unsigned char>(ch);
    if (c <= 0x20 || c == 0x7F) return false;
  }
  // A host must follow: not the path, query or fragment at once.
  return url.size() > hostStart && url[hostStart] != '/' && url[hostStart] != '?' && url[hostStart] != '#';
}

std::string ManifestUrlOfFolder(std::string_view folderUrl) {
  std::string url(folderUrl);
  // A query is not split off, so a folder URL ending in ?k=1 gets /manifest.json appended after
  // the query.
  if (url.empty() || EndsWithNoCase(url, ".json")) return url;
  if (url.back() != '/') url += '/';
  return url + "manifest.json";
}

}  // namespace dl
