// Fetching manifest.json.sig next to the manifest and judging the manifest by
// it. Runs on the sync thread; reads the key table of the options.
#pragma once

#include <atomic>
#include <string>

#include "update/sync_types.h"

namespace dl {

class HttpClient;

// Results of CheckManifestSignature.
inline constexpr int kSignatureCheckVerified = 0;
inline constexpr int kSignatureCheckUnsignedAccepted = 1;
inline constexpr int kSignatureCheckFailed = 2;
inline constexpr int kSignatureCheckCancelled = 3;

// Fetches SignatureUrl(options.manifestUrl) (at most 4096 bytes) and verifies
// `manifest` with it against options.trustedKeys. A 404/410 is accepted as
// unsigned (1) only when `required` is false; any other fetch failure fails (2),
// never "unsigned". `signatureText` receives the fetched text (cleared first);
// `status` the Turkish status text, left alone for 3 (cancelled).
int CheckManifestSignature(HttpClient& client, const SyncOptions& options, const std::string& manifest,
                           bool required, const std::atomic<bool>* cancel, std::string& signatureText,
                           std::wstring& status);

}  // namespace dl
