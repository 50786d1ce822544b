// The manifest signature: where the signature file lives and whether it proves
// that a manifest was signed with one of the launcher's trusted keys.
//
// The signature file `manifest.json.sig` is one line of five fields:
//   DM-MANIFEST-IMZA 1 ed25519 <key id: 16 hex> <signature: 128 hex>
// and the signed message is "DM-MANIFEST-IMZA-1\n" followed by the manifest
// bytes exactly as served. Stateless and thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "update/trusted_key.h"

namespace dl {

// Largest signature file accepted (and fetched).
inline constexpr size_t kMaxSignatureFileSize = 4096;

// Results of VerifyManifestSignature.
inline constexpr int kSignatureValid = 0;
inline constexpr int kSignatureMalformed = 1;
inline constexpr int kSignatureNoKeyVerifies = 2;
inline constexpr int kSignatureNoUsableKey = 3;

// The manifest URL with ".sig" put before its first '?' or '#', or appended
// when it has neither (".../manifest.json?v=7" -> ".../manifest.json.sig?v=7").
std::string SignatureUrl(const std::string& manifestUrl);

// Checks `signatureFile` (the fetched text) against `manifest` (the fetched
// bytes) with the named rows among the first `count` rows of `table`, in table
// order. Returns 0 valid, 1 malformed signature file, 2 no key verifies,
// 3 no usable key (null table or no named row). Every output is optional and
// is cleared first: `keyId` gets field 4 as written once fields 4 and 5 are well
// formed, `matchedKeyName` the verifying row's name (only for 0), `error` the
// Turkish reason (UTF-8; empty for 0).
int VerifyManifestSignature(std::string_view manifest, std::string_view signatureFile,
                            const TrustedKey* table, int32_t count, std::string* keyId,
                            std::string* matchedKeyName, std::string* error);

}  // namespace dl
