// Fetching manifest.json.sig next to the manifest and judging the manifest by
// it. Runs on the sync thread; reads the key table of the options.
#pragma once

#include <atomic>
#include <string>

#include "update/sync_types.h"

namespace dl {

class HttpClient;

// What CheckManifestSignature decided about a manifest.
enum class SignatureCheck { Verified, UnsignedAccepted, Failed, Cancelled };

// Fetches SignatureUrl(options.manifestUrl) (at most 4096 bytes) and verifies
// `manifest` with it against options.trustedKeys. A 404/410 is accepted as
// unsigned only when `required` is false; any other fetch failure fails, never
// "unsigned". `signatureText` receives the fetched text (cleared first);
// `status` the Turkish status text, left alone when cancelled.
SignatureCheck CheckManifestSignature(HttpClient& client, const SyncOptions& options, const std::string& manifest,
                                      bool required, const std::atomic<bool>* cancel, std::string& signatureText,
                                      std::wstring& status);

}  // namespace dl
