#include "publisher/signed_release.h"

#include "base/paths.h"
#include "publisher/manifest_signing.h"
#include "publisher/release_check.h"

namespace dl {

bool PublishRelease(const std::wstring& releaseDir, const ReleaseOptions& options, const std::wstring& pemPath,
                    std::string& error) {
  std::wstring content = JoinPath(releaseDir, "files");
  if (!options.baseUrl.empty() && !LocalContentFolder(releaseDir, options.baseUrl, content)) {
    error = "baseUrl yayın klasörünün içini göstermiyor: " + options.baseUrl;
    return false;
  }
  const std::wstring manifestPath = JoinPath(releaseDir, "manifest.json");
  const ReleaseBuild build = BuildRelease(content, manifestPath, options);
  if (!build.ok) {
    error.clear();
    for (const std::string& problem : build.problems) error += (error.empty() ? "" : "\n") + problem;
    return false;
  }
  SignOutcome outcome;
  return SignManifestFile(manifestPath, pemPath, {}, outcome, error);
}

}  // namespace dl
