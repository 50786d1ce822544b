// Signing a manifest for the launcher: the signature file line and the
// whole-file operation the `imzala` command runs. The signed message is
// "DM-MANIFEST-IMZA-1\n" followed by the manifest bytes exactly as they are on
// disk. Errors are Turkish UTF-8 text and never contain key material.
// Thread-safe.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "publisher/signing_key.h"

namespace dl {

// "DM-MANIFEST-IMZA 1 ed25519 <key id> <signature>" and a line feed, the
// hexadecimal in lower case.
std::string SignatureLine(const std::string& keyIdHex, const std::array<uint8_t, 64>& signature);

// The signature file text for `manifest`.
bool SignManifestBytes(std::string_view manifest, const SigningKey& key, std::string& signatureFile,
                       std::string& error);

// Reads a private key file (PEM PKCS#8). Refuses, before reading, a file
// anyone but its owner may read (private_file.h: ReadableByOthers).
bool LoadSigningKey(const std::wstring& pemPath, SigningKey& key, std::string& error);

// The default signature path: the manifest path with ".sig" appended.
std::wstring DefaultSignaturePath(const std::wstring& manifestPath);

struct SignOutcome {
  std::wstring signaturePath;
  std::string keyId;
  std::string publicKeyHex;
};

// Signs the manifest file with the key file and writes the signature file
// atomically (`signaturePath` empty: DefaultSignaturePath). The signature is
// checked with the launcher's VerifyManifestSignature against the key's
// public half before it is written.
bool SignManifestFile(const std::wstring& manifestPath, const std::wstring& pemPath, const std::wstring& signaturePath,
                      SignOutcome& outcome, std::string& error);

}  // namespace dl
