// Fetching manifest.json.sig next to the manifest, for the judgement of
// release/check_signature.h. Sync thread.
#pragma once

#include <atomic>
#include <string>

#include "release/check_signature.h"

namespace dl {

class HttpClient;

// GETs SignatureUrl(manifestUrl), at most kMaxSignatureFileSize bytes, into
// `fetched` (replaced whole). False, with nothing to judge, when `cancel`
// stopped it.
bool FetchSignature(HttpClient& client, const std::string& manifestUrl, const std::atomic<bool>* cancel,
                    FetchedSignature& fetched);

}  // namespace dl
