/*
 * Builds the block index address from the manifest's address, and fetches and accepts an index
 * only after checking its size against what the file could need and against the manifest's size
 * and SHA-256, and after parsing it for a file of the entry's size.
 */
#include "update/download/block_index_fetch.h"

#include "base/unicode.h"
#include "crypto/sha256.h"
#include "delta/block_index_location.h"
#include "net/http_client.h"
#include "net/url.h"
#include "update/download/fetch_verified.h"

namespace dl {
namespace {

// The number of leading digest digits put in the query, so each version of an index gets its own
// URL.
constexpr size_t kVersionDigits = 16;

}  // namespace

std::string BlockIndexUrl(const std::string& manifestUrl, const ManifestFile& file) {
  return ResolveUrl(manifestUrl, EncodeUrlPath(BlockIndexRelativePath(file.path))) +
         "?v=" + file.blockIndexSha256.substr(0, kVersionDigits);
}

bool FetchBlockIndex(HttpClient& client, const std::string& url, const ManifestFile& file,
                     const std::atomic<bool>& cancel, BlockIndex& index, std::wstring& error, bool& cancelled) {
  // The outputs are reset first, so a failing return leaves an empty index and cancelled false
  // unless the fetch itself was stopped.
  cancelled = false;
  index = BlockIndex();
  // No index of this file can be longer than one cut into the smallest
  // blocks: a larger size is refused before anything is fetched.
  const uint64_t blocks = (static_cast<uint64_t>(file.size) + kMinBlockSize - 1) / kMinBlockSize;
  if (static_cast<uint64_t>(file.blockIndexSize) > kBlockIndexHeaderSize + blocks * kBlockIndexEntrySize) {
    error = L"blok dizini bu dosya için fazla büyük — REDDEDİLDİ";
    return false;
  }
  std::string body;
  // The manifest's index size caps the download, so the body can be no larger than the size it
  // must match.
  const HttpResult result = client.GetToMemory(url, body, static_cast<uint64_t>(file.blockIndexSize), &cancel);
  if (!result.ok) {
    cancelled = result.cancelled;
    error = L"blok dizini alınamadı: " + result.message;
    return false;
  }
  // Size and digest are checked before parsing, so the parser only ever sees the bytes the
  // manifest names.
  if (body.size() != static_cast<uint64_t>(file.blockIndexSize) ||
      Sha256Hex(body.data(), body.size()) != file.blockIndexSha256) {
    error = L"blok dizini manifestle tutmuyor — REDDEDİLDİ";
    return false;
  }
  std::string reason;
  if (!ParseBlockIndex(body, static_cast<uint64_t>(file.size), index, reason)) {
    error = ToUtf16(reason) + L" — REDDEDİLDİ";
    return false;
  }
  return true;
}

}  // namespace dl
