// Fetching the block index of one file of the manifest and proving it is the
// one the signed manifest names (size and SHA-256) before anything trusts it.
#pragma once

#include <atomic>
#include <string>

#include "delta/block_index.h"
#include "release/manifest.h"

namespace dl {

class HttpClient;

// The index's address: "blocks/<EncodeUrlPath(path)>.dlblok" in the folder of
// the manifest, with "?v=" and the first 16 digits of the index's digest so
// caches on the way never hand out an index of another version.
std::string BlockIndexUrl(const std::string& manifestUrl, const ManifestFile& file);

// Fetches the index at `url` (at most the manifest's size of it) and reads it
// for a file of `file.size` bytes. False with a Turkish reason when it cannot
// be fetched, differs from the manifest's size or digest, or is no index of
// such a file; `cancelled` tells a stop by `cancel` apart.
bool FetchBlockIndex(HttpClient& client, const std::string& url, const ManifestFile& file,
                     const std::atomic<bool>& cancel, BlockIndex& index, std::wstring& error, bool& cancelled);

}  // namespace dl
