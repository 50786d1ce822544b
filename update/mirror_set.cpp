#include "update/mirror_set.h"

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
  if (url.empty() || EndsWithNoCase(url, ".json")) return url;
  if (url.back() != '/') url += '/';
  return url + "manifest.json";
}

MirrorSet::MirrorSet(std::vector<std::string> baseUrls)
    : urls_(std::move(baseUrls)), failures_(std::make_unique<std::atomic<unsigned>[]>(urls_.size())) {
  for (size_t i = 0; i < urls_.size(); ++i) failures_[i].store(0);
}

std::vector<size_t> MirrorSet::Order(size_t turn) const {
  std::vector<size_t> healthy;
  std::vector<size_t> failing;
  for (size_t i = 0; i < urls_.size(); ++i) (Healthy(i) ? healthy : failing).push_back(i);
  std::vector<size_t> order;
  order.reserve(urls_.size());
  for (size_t k = 0; k < healthy.size(); ++k) order.push_back(healthy[(turn + k) % healthy.size()]);
  order.insert(order.end(), failing.begin(), failing.end());
  return order;
}

void MirrorSet::MarkFailed(size_t mirror) { failures_[mirror].fetch_add(1); }

void MirrorSet::MarkServed(size_t mirror) { failures_[mirror].store(0); }

void MirrorSet::MarkDown(size_t mirror) { failures_[mirror].store(kFailuresToAvoid); }

bool MirrorSet::Healthy(size_t mirror) const { return failures_[mirror].load() < kFailuresToAvoid; }

}  // namespace dl
