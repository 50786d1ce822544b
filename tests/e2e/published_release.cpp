/*
 * Builds a release with the publisher's library and places it where tests can reach it.
 * PublishRelease writes the content folder, builds and signs the manifest, and stores every piece
 * on the fault server under a folder of its own. UploadRelease copies that same set of pieces into
 * a local folder instead. PublishedRelease's path helpers all build on the folder picked once by
 * UniqueFolder. FlipOffsetInGeneratedAt and LongGeneratedAt work together to pick a manifest byte
 * that can be flipped without breaking parsing.
 */
#include "tests/e2e/published_release.h"

#include <algorithm>

#include "base/files.h"
#include "base/paths.h"
#include "base/unicode.h"
#include "delta/block_index_location.h"
#include "publisher/manifest_signing.h"
#include "publisher/private_key_pem.h"
#include "publisher/signing_key.h"
#include "tests/support/fault_server.h"

namespace dl {
namespace {

// String-literal concatenation with the build's source-folder macro, so the key is found wherever
// the tests run from.
constexpr char kDevelopmentKey[] = DL_SOURCE_DIR "/tests/keys/dev_release_key.pem";

// "/e2e-<unique>/": the unique part of a fault path no other test uses.
std::string UniqueFolder() {
  const std::string path = FaultPath("", "x");  // "/__fault/id=<unique>/x"
  // Example: "/__fault/id=ab12/x" gives start just past '=', and the substring runs up to the last
  // '/', giving "ab12" and so "/e2e-ab12/".
  const size_t start = path.find('=') + 1;
  return "/e2e-" + path.substr(start, path.rfind('/') - start) + "/";
}

}  // namespace

std::string PublishedRelease::Url(std::string_view faultItems) const {
  if (faultItems.empty()) return FaultServerUrl(folder);
  // folder starts with '/', so the fault items end right before it, e.g.
  // "/__fault/id=e2e,flip=300/e2e-ab12/".
  return FaultServerUrl("/__fault/id=e2e," + std::string(faultItems) + folder);
}

std::string PublishedRelease::FilePath(std::string_view relativePath) const {
  return folder + "files/" + std::string(relativePath);
}

std::string PublishedRelease::IndexPath(std::string_view relativePath) const {
  return folder + BlockIndexRelativePath(relativePath);
}

std::string PublishedRelease::ManifestPath(std::string_view faultItems) const {
  return "/__fault/id=e2e," + std::string(faultItems) + folder + "manifest.json";
}

bool PublishRelease(const std::wstring& contentDir, const std::vector<ContentFile>& files, ReleaseOptions options,
                    bool filesOutsideFaults, const std::vector<std::string>& notServed, PublishedRelease& out,
                    std::string& error, bool withPacks) {
  // Reset first, so a failed call leaves no fields from an earlier release; fields filled before a
  // later failure stay set.
  out = PublishedRelease();
  out.folder = UniqueFolder();
  out.files = files;
  if (!CreateDirectories(contentDir)) {
    error = "content folder cannot be created";
    return false;
  }
  for (const auto& [path, bytes] : files) {
    if (!WriteFileAtomic(JoinPath(contentDir, path), bytes.data(), bytes.size())) {
      error = "cannot write content file " + path;
      return false;
    }
  }
  // A root-relative baseUrl lets the launcher fetch files outside the fault prefix of the manifest
  // URL.
  if (filesOutsideFaults) options.baseUrl = out.folder + "files/";
  // A zero member size means no file qualifies for a pack, so build.packs comes out empty.
  if (!withPacks) options.packMemberMaxSize = 0;
  const ReleaseBuild build = BuildManifest(contentDir, options);
  if (!build.ok) {
    error = "manifest refused:";
    for (const std::string& problem : build.problems) error += " " + problem;
    return false;
  }
  out.manifestText = build.manifestText;
  out.manifest = build.manifest;
  out.blockIndexes = build.blockIndexes;
  for (const ReleasePack& pack : build.packs) {
    std::string bytes;
    // PackBytes fills error itself, so only false is passed on.
    if (!PackBytes(build.packCandidates, pack, bytes, error)) return false;
    out.packs.emplace_back(pack.path, std::move(bytes));
  }

  SigningKey key;
  if (!LoadDevelopmentKey(kDevelopmentKey, key, error)) return false;
  if (!SignManifestBytes(out.manifestText, key, out.signatureText, error)) return false;

  if (!FaultServerStore(out.folder + "manifest.json", out.manifestText) ||
      !FaultServerStore(out.folder + "manifest.json.sig", out.signatureText)) {
    error = "the fault server does not take the release";
    return false;
  }
  // The block indexes lie beside the manifest, as the publisher writes them.
  for (const auto& [path, index] : out.blockIndexes) {
    if (!FaultServerStore(out.folder + BlockIndexRelativePath(path), index)) {
      error = "the fault server does not take the index of " + path;
      return false;
    }
  }
  for (const auto& [path, bytes] : out.packs) {
    if (!FaultServerStore(out.folder + path, bytes)) {
      error = "the fault server does not take " + path;
      return false;
    }
  }
  for (const auto& [path, bytes] : files) {
    // The manifest still lists these files; they are only left off the server.
    if (std::find(notServed.begin(), notServed.end(), path) != notServed.end()) continue;
    if (!FaultServerStore(out.FilePath(path), bytes)) {
      error = "the fault server does not take " + path;
      return false;
    }
  }
  return true;
}

bool UploadRelease(const PublishedRelease& release, const std::wstring& folder, std::string& failedPath) {
  auto put = [&](const std::string& path, const std::string& bytes) {
    if (WriteFileAtomic(JoinPath(folder, path), bytes.data(), bytes.size())) return true;
    failedPath = path;
    return false;
  };
  // Stops at the first write that fails, so failedPath names exactly one path and later pieces are
  // not written.
  if (!put("manifest.json", release.manifestText) || !put("manifest.json.sig", release.signatureText)) return false;
  for (const auto& [path, bytes] : release.files)
    if (!put("files/" + path, bytes)) return false;
  for (const auto& [path, index] : release.blockIndexes)
    if (!put(BlockIndexRelativePath(path), index)) return false;
  for (const auto& [path, bytes] : release.packs)
    if (!put(path, bytes)) return false;
  return true;
}

bool LoadDevelopmentKey(const char* pemPath, SigningKey& key, std::string& error) {
  std::string text;
  if (!ReadWholeFile(ToUtf16(pemPath), text)) {
    error = std::string("cannot read ") + pemPath;
    return false;
  }
  return DecodePrivateKeyPem(text, key, error);
}

size_t FlipOffsetInGeneratedAt(const PublishedRelease& release) {
  const std::string& stamp = release.manifest.generatedAtUtc;
  const size_t start = release.manifestText.find(stamp);
  if (stamp.empty() || start == std::string::npos) return 0;
  // Example: stamp at byte 100 with length 20 and a 90-byte signature gives 116, inside the stamp.
  // A 200-byte signature gives 216, past the stamp, so the result is 0.
  const size_t offset = std::max(start, release.signatureText.size()) + 16;
  return offset < start + stamp.size() ? offset : 0;
}

// The 400 padding characters make the stamp longer than a signature file, so the offset can land
// inside it.
std::string LongGeneratedAt() { return "2026-12-13T12:00:00Z " + std::string(400, 'x'); }

}  // namespace dl
