// Where each file of a release is downloaded before it is moved into place:
// next to it as "<path>.part", unless the release itself lists that name or
// its set-aside name "<path>.part.eski" (as a file or a folder). Then
// "<path>.<n>.part" with the smallest n whose name and set-aside name are
// free, so no listed file and no other file's download ever shares either
// (by PathKey, as Windows compares names). A plain value, built once per download
// phase and only read afterwards, so workers may share it.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "release/manifest.h"

namespace dl {

// A download's name ends in this.
inline constexpr std::string_view kTempSuffix = ".part";
// The delta route sets an old download aside under its name + this while it
// builds the new file in the download's name (see RecoverSetAsidePart).
inline constexpr std::string_view kSetAsideSuffix = ".eski";

class TempNames {
 public:
  TempNames() = default;
  explicit TempNames(const std::vector<ManifestFile>& files);

  // The download name of the listed file `path` (a manifest path), relative to
  // the root with '/' separators.
  std::string For(std::string_view path) const;

 private:
  // PathKey of a listed path -> its numbered name; only files whose plain
  // name is taken are here, so the usual release costs no lookup.
  std::unordered_map<std::string, std::string> numbered_;
};

}  // namespace dl
