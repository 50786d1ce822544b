#include "publisher/release_packs.h"

#include "base/error.h"
#include "base/files.h"
#include "base/unicode.h"
#include "crypto/sha256.h"

namespace dl {
namespace {

bool ReadCandidate(const PackCandidate& candidate, std::string& contents, std::string& problem) {
  uint32_t code = 0;
  if (!ReadWholeFile(candidate.fullPath, contents, &code)) {
    problem = "okunamadı: " + candidate.releasePath + " - " + ToUtf8(WindowsErrorText(code));
    return false;
  }
  if (contents.size() != candidate.size || Sha256Hex(contents.data(), contents.size()) != candidate.sha256) {
    problem = "dosya okunurken değişti: " + candidate.releasePath;
    return false;
  }
  return true;
}

// The pack's digest is its name: a changed pack is a new URL.
void ClosePack(Sha256& hash, ReleasePack& open, std::vector<ReleasePack>& packs) {
  open.path = std::string(kPackFolder) + hash.Finish() + std::string(kPackSuffix);
  packs.push_back(std::move(open));
  open = ReleasePack();
}

}  // namespace

bool MakePacks(std::vector<PackCandidate>& candidates, uint64_t memberMaxSize, uint64_t packMaxSize,
               std::vector<ReleasePack>& packs, std::vector<std::string>& problems) {
  const size_t problemsBefore = problems.size();
  std::vector<ReleasePack> made;
  ReleasePack open;
  Sha256 hash;
  std::string contents;
  std::string problem;
  for (size_t i = 0; i < candidates.size(); ++i) {
    PackCandidate& candidate = candidates[i];
    candidate.pack = -1;
    if (candidate.size == 0 || candidate.size > memberMaxSize || candidate.size > packMaxSize) continue;
    // The manifest names the digest taken earlier; the pack must hold those bytes.
    if (!ReadCandidate(candidate, contents, problem)) {
      problems.push_back(problem);
      continue;
    }
    if (open.size > 0 && open.size + contents.size() > packMaxSize) ClosePack(hash, open, made);
    candidate.pack = static_cast<int32_t>(made.size());
    candidate.offset = open.size;
    open.size += contents.size();
    open.members.push_back(i);
    hash.Update(contents.data(), contents.size());
  }
  if (open.size > 0) ClosePack(hash, open, made);
  if (problems.size() != problemsBefore) {
    for (PackCandidate& candidate : candidates) candidate.pack = -1;
    return false;
  }
  packs = std::move(made);
  return true;
}

bool PackBytes(const std::vector<PackCandidate>& candidates, const ReleasePack& pack, std::string& bytes,
               std::string& problem) {
  bytes.clear();
  bytes.reserve(static_cast<size_t>(pack.size));
  std::string contents;
  for (size_t index : pack.members) {
    if (!ReadCandidate(candidates[index], contents, problem)) return false;
    bytes += contents;
  }
  const std::string name = std::string(kPackFolder) + Sha256Hex(bytes.data(), bytes.size()) + std::string(kPackSuffix);
  if (name == pack.path) return true;
  problem = "paket yazılırken içeriği değişti: " + pack.path;
  return false;
}

}  // namespace dl
