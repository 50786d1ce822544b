// The private key file: PKCS#8 in PEM form, as openssl writes Ed25519 keys
// ("-----BEGIN PRIVATE KEY-----", then base64 of the fixed 16-byte header
// 302e020100300506032b657004220420 followed by the 32-byte seed). Text before
// the BEGIN line (a warning note) is allowed. Stateless.
#pragma once

#include <string>
#include <string_view>

#include "publisher/signing_key.h"

namespace dl {

// The PEM text of the key's seed, lines ending in LF. The caller wipes it.
std::string EncodePrivateKeyPem(const SigningKey& key);

// Reads the seed and computes the public half. False with a Turkish reason
// that never quotes the key material.
bool DecodePrivateKeyPem(std::string_view text, SigningKey& out, std::string& error);

}  // namespace dl
