/*
 * Builds the two server lists of a run. ManifestServers turns the options' patch server and
 * Server.ini mirrors into manifest URLs to try in order. ContentMirrors later turns those same
 * servers, minus refused ones, plus the accepted manifest's own mirrors, into a MirrorSet of
 * content folders. Both drop repeats by exact string, keeping the first position, and log what
 * they skip. The unreachable and refused indexes must refer to the vector that ManifestServers
 * returned.
 */
#include "update/run/sync_mirrors.h"

#include <algorithm>

#include "base/format.h"
#include "base/unicode.h"
#include "net/url.h"
#include "release/server_url.h"

namespace dl {
namespace {

bool Listed(const std::vector<std::string>& list, const std::string& url) {
  return std::find(list.begin(), list.end(), url) != list.end();
}

}  // namespace

std::string ContentBaseUrl(const std::string& manifestUrl, const Manifest& manifest) {
  std::string base = ResolveUrl(manifestUrl, manifest.baseUrl);
  // An empty result, from a baseUrl that cannot be resolved, stays empty so that callers can skip
  // it rather than use "/".
  if (!base.empty() && base.back() != '/') base += '/';
  return base;
}

std::vector<std::string> ManifestServers(const SyncRun& run) {
  std::vector<std::string> servers{run.options.manifestUrl};
  // Counts only mirrors actually added, so invalid entries and repeats use no slot; the cap test
  // comes before the repeat test, so once eight are taken even a repeat is logged as over the
  // limit.
  size_t taken = 0;
  for (const std::string& entry : run.options.mirrors) {
    if (!IsMirrorUrl(entry)) {
      run.Log(L"UYARI: yansı yok sayıldı (http ya da https adresi değil): " + ToUtf16(entry));
      continue;
    }
    if (taken == kMaxSettingsMirrors) {
      run.Log(FormatText(L"UYARI: yansı yok sayıldı (en çok %zu yansı): ", kMaxSettingsMirrors) + ToUtf16(entry));
      continue;
    }
    const std::string url = ManifestUrlOfFolder(entry);
    if (Listed(servers, url)) continue;
    servers.push_back(url);
    ++taken;
    run.Log(L"Yansı: " + ToUtf16(url));
  }
  return servers;
}

std::unique_ptr<MirrorSet> ContentMirrors(const SyncRun& run, const std::vector<std::string>& servers,
                                          const Manifest& manifest, const std::vector<size_t>& unreachable,
                                          const std::vector<size_t>& refused) {
  std::vector<std::string> folders;
  std::vector<std::string> down;
  for (size_t i = 0; i < servers.size(); ++i) {
    // A server whose manifest was stale or did not verify would serve files
    // of that release: bytes that fail their digest and cost whole downloads.
    if (std::find(refused.begin(), refused.end(), i) != refused.end()) continue;
    const std::string folder = ContentBaseUrl(servers[i], manifest);
    if (folder.empty()) continue;
    // Down state is recorded by folder rather than by server index, because removing repeats
    // shifts indexes; a folder is marked down whenever any unreachable server produced it.
    if (std::find(unreachable.begin(), unreachable.end(), i) != unreachable.end()) down.push_back(folder);
    if (!Listed(folders, folder)) folders.push_back(folder);
  }
  for (const std::string& entry : manifest.mirrors) {
    if (!IsMirrorUrl(entry)) {
      run.Log(L"UYARI: manifestteki yansı yok sayıldı (http ya da https adresi değil): " + ToUtf16(entry));
      continue;
    }
    const std::string folder = ContentBaseUrl(ManifestUrlOfFolder(entry), manifest);
    if (folder.empty() || Listed(folders, folder)) continue;
    folders.push_back(folder);
    run.Log(L"Manifestteki yansı: " + ToUtf16(folder));
  }
  auto set = std::make_unique<MirrorSet>(folders);
  // MirrorSet indexes follow `folders`, so down folders are mapped back by value after the set is
  // built.
  for (size_t i = 0; i < folders.size(); ++i)
    if (Listed(down, folders[i])) set->MarkDown(i);
  return set;
}

}  // namespace dl
