// One call that makes a complete signed release folder, for tests, local
// servers and scripts built on the library: manifest.json from the content
// folder the manifest's baseUrl names, then manifest.json.sig. Runs on the
// calling thread.
#pragma once

#include <string>

#include "publisher/release_builder.h"

namespace dl {

// Content: <releaseDir>/files when options.baseUrl is empty, else the folder
// a relative options.baseUrl names inside releaseDir (an address elsewhere
// fails). Writes <releaseDir>/manifest.json and signs it with the PEM key file.
// False with the Turkish reasons, one per line, in `error`.
bool PublishRelease(const std::wstring& releaseDir, const ReleaseOptions& options, const std::wstring& pemPath,
                    std::string& error);

}  // namespace dl
