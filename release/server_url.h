// The addresses of a release's servers: which texts may name one (the
// manifest's "mirrors" list, the settings, the publisher's mirror options, so
// the launcher and the publisher refuse the same texts), and where a server
// folder keeps its manifest.
#pragma once

#include <string>
#include <string_view>

namespace dl {

// Whether `url` may name a mirror: "http://" or "https://" (letters in any
// case) and a host, with no blanks or control characters anywhere. Pure.
bool IsMirrorUrl(std::string_view url);

// The manifest URL of a server folder URL: the URL itself when it names a
// ".json" file, else the folder (with a '/' added when missing) +
// "manifest.json". Pure; an empty text stays empty.
std::string ManifestUrlOfFolder(std::string_view folderUrl);

}  // namespace dl
