// The pack route of the download phase: the small files a run needs that the
// release also keeps in packs (the manifest's "packs") come in a few requests,
// a whole pack or a list of byte ranges of it per request, instead of one
// request per file. Each member is split out into its own temporary file and
// verified by the manifest's SHA-256 of that file before it is put in place
// like any fetched file; a member the pack could not give (an HTTP error, a
// short or strange answer, wrong bytes) is fetched on its own afterwards, so a
// pack only ever saves requests and never decides what is installed.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "delta/range_plan.h"
#include "release/manifest.h"

namespace dl {

struct ApplyJob;

// One pack's share of the work: the files it gives, by ascending offset.
struct PackRequest {
  size_t pack = 0;              // index into Manifest::packs
  std::vector<size_t> members;  // indexes into Manifest::files
  bool whole = false;           // the whole pack is asked for at once
};

// Taken by the download pool's workers before the files of its list; `next`
// hands each request to one worker. Owned by the download phase.
struct PackWork {
  std::vector<PackRequest> requests;
  std::atomic<uint32_t> next{0};
};

// Asked for whole when at least this share of a pack (in bytes) is needed:
// the rest costs less than the ranges' framing and the server's work.
inline constexpr uint64_t kWholePackPercent = 50;
// Needed members closer than this are asked for as one range with the bytes
// between them, which costs less than a part of its own in the answer.
inline constexpr uint64_t kPackRangeBridge = 4096;

// Takes every file of `workList` (indexes into manifest.files) that lies in a
// usable pack out of the list, keeping the others' order, and groups them by
// pack. Pure.
std::vector<PackRequest> PlanPackRequests(const Manifest& manifest, std::vector<size_t>& workList);

// The byte ranges of `pack` that a request asks for: the whole pack, or the
// members' ranges with gaps up to kPackRangeBridge joined. Pure.
std::vector<ByteRange> PackRanges(const Manifest& manifest, const PackRequest& request);

// The worker's part of the pack route: takes requests from job.packs until
// none is left, fetches each from the server that gave the manifest (through
// the job's client, so the run's pace and cap hold), puts every verified
// member in place and records it, and fetches the others on their own
// (ApplyOne). Progress counts the member bytes received; a member that falls
// back gives its count back first. Stops taking requests once the run is
// cancelled.
void FetchPackedFiles(ApplyJob& job);

}  // namespace dl
