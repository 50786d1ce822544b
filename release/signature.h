// The manifest signature: where the signature file lives and whether it proves
// that a manifest was signed with one of the launcher's trusted keys.
//
// The signature file `manifest.json.sig` is one line of five fields:
//   DM-MANIFEST-IMZA 1 ed25519 <key id: 16 hex> <signature: 128 hex>
// where the key id names the signing key among the trusted ones
// and the signed message is "DM-MANIFEST-IMZA-1\n" followed by the manifest
// bytes exactly as served. Stateless and thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "release/trusted_key.h"

namespace dl {

// Largest signature file accepted (and fetched).
inline constexpr size_t kMaxSignatureFileSize = 4096;

// What VerifyManifestSignature found: a valid signature, a malformed signature
// file, no trusted key that verifies it, or no usable key (null table or no
// named row).
enum class SignatureVerdict { Valid, Malformed, NoKeyVerifies, NoUsableKey };

// The manifest URL with ".sig" put before its first '?' or '#', or appended
// when it has neither (".../manifest.json?v=7" -> ".../manifest.json.sig?v=7").
std::string SignatureUrl(const std::string& manifestUrl);

// Checks `signatureFile` (the fetched text) against `manifest` (the fetched
// bytes) with the named rows among the first `count` rows of `table` whose key
// id (crypto/key_id.h) is the file's field 4, in table order. Every output is optional and is cleared first: `keyId`
// gets field 4 as written once fields 4 and 5 are well formed, `matchedKeyName` the verifying row's name (only for
// Valid), `error` the Turkish reason (UTF-8; empty for Valid).
SignatureVerdict VerifyManifestSignature(std::string_view manifest, std::string_view signatureFile,
                                         const TrustedKey* table, int32_t count, std::string* keyId,
                                         std::string* matchedKeyName, std::string* error);

}  // namespace dl
