// The servers a run may take the release's files from (the patch server and
// its mirrors) and how the download workers spread over them: a file starts
// at the mirror its turn points to among the healthy ones and fails over to
// the others. The files' digests decide what is kept, so no mirror is trusted.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "release/server_url.h"

namespace dl {

// A fixed list of content folder URLs (each ending in '/'), in order of
// preference. Any number of threads may use one set at once.
class MirrorSet {
 public:
  explicit MirrorSet(std::vector<std::string> baseUrls);
  MirrorSet(const MirrorSet&) = delete;
  MirrorSet& operator=(const MirrorSet&) = delete;

  size_t Size() const { return urls_.size(); }
  const std::string& Url(size_t mirror) const { return urls_[mirror]; }

  // Every mirror once, in the order a file with this turn tries them: the
  // healthy ones first, starting at turn mod their count and going round,
  // then the failing ones in list order (a last resort, not left out).
  std::vector<size_t> Order(size_t turn) const;

  // A failed transfer, a wrong answer or wrong bytes from `mirror`; after
  // kFailuresToAvoid of them in a row new files start elsewhere.
  void MarkFailed(size_t mirror);
  // `mirror` delivered a whole verified file: healthy again.
  void MarkServed(size_t mirror);
  // Known to be failing before any file was asked for (it did not answer for
  // the manifest).
  void MarkDown(size_t mirror);
  bool Healthy(size_t mirror) const;

  static constexpr unsigned kFailuresToAvoid = 2;

 private:
  std::vector<std::string> urls_;
  std::unique_ptr<std::atomic<unsigned>[]> failures_;  // in a row, per mirror
};

}  // namespace dl
