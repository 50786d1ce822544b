// For the end-to-end tests: a release as the publisher makes it (content
// folder, manifest.json, manifest.json.sig signed with the development key)
// served by the fault server under a folder no other test uses. Built through
// the publisher's library, so no outside tool is needed on either platform.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "publisher/release_builder.h"
#include "publisher/signing_key.h"
#include "release/manifest.h"

namespace dl {

// Relative path ('/' separators) and bytes of one file of a release.
using ContentFile = std::pair<std::string, std::string>;

struct PublishedRelease {
  // "/e2e-<unique>/": where manifest.json lies on the server, without faults.
  std::string folder;
  std::string manifestText;
  std::string signatureText;
  Manifest manifest;
  std::vector<ContentFile> files;
  // Release path of each indexed file and its stored index.
  std::vector<ContentFile> blockIndexes;
  // Path of each pack beside the manifest ("packs/<sha256>.dlpak") and its bytes.
  std::vector<ContentFile> packs;

  // The server folder URL the launcher's --url takes. `faultItems` puts the
  // server's faults in front of every path below the folder (see
  // tests/server/fault_server.py), e.g. "flip=300,from=1,to=2".
  std::string Url(std::string_view faultItems = "") const;
  // Server path (without faults) of a content file.
  std::string FilePath(std::string_view relativePath) const;
  // Server path (without faults) of a content file's block index.
  std::string IndexPath(std::string_view relativePath) const;
  // Server path of manifest.json as requested through `faultItems`, for
  // FaultServerRequestCount.
  std::string ManifestPath(std::string_view faultItems) const;
};

// Writes `files` into `contentDir`, builds and signs the manifest with
// `options` and stores manifest, signature, the block indexes, the packs and every file but those in
// `notServed` (which the server then answers with 404). Without `withPacks` the release
// has no packs, whatever `options` say, so the files travel one by one as for
// launchers before packs. With
// `filesOutsideFaults` the manifest's baseUrl names the files by their server
// path from the root ("/e2e-.../files/"), so faults put in front of the
// manifest URL do not reach them. False with a reason.
bool PublishRelease(const std::wstring& contentDir, const std::vector<ContentFile>& files, ReleaseOptions options,
                    bool filesOutsideFaults, const std::vector<std::string>& notServed, PublishedRelease& out,
                    std::string& error, bool withPacks = false);

// Writes `release` into `folder` as its publisher would upload it to a static
// web server: manifest.json, its signature, every file below "files/", the
// block indexes and the packs. False with the path that could not be written.
bool UploadRelease(const PublishedRelease& release, const std::wstring& folder, std::string& failedPath);

// An offset inside the manifest's generatedAtUtc text past the end of the
// signature file: a byte flipped there leaves a manifest that still parses but
// no longer matches its signature. 0 when the text is too short for that.
size_t FlipOffsetInGeneratedAt(const PublishedRelease& release);

// A key of tests/keys read from the committed file's bytes: the checkout
// leaves it readable by all, which the publisher's own loading refuses.
bool LoadDevelopmentKey(const char* pemPath, SigningKey& key, std::string& error);

// A generatedAtUtc text long enough for FlipOffsetInGeneratedAt.
std::string LongGeneratedAt();

}  // namespace dl
