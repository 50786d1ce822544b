// A manifest and its signature file made by
// tests/fixtures/make_manifest_signature_fixture.sh with the development key of
// tests/keys (the same fixture the signature tests use), and a key table that
// trusts that key in its second row behind an unnamed one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "release/trusted_key.h"

namespace dl {

inline constexpr const char* kFixtureDevPublicKey = "1b56609b71ea2a81cdfb98a39f3d79e49393f7335a6c36fe14cfdacb97a725df";
inline constexpr const char kFixtureManifest[] =
    "{\r\n  \"version\": 3,\r\n  \"generatedAtUtc\": \"2026-11-02T08:00:00Z\",\r\n  \"files\": [\r\n    "
    "{\"path\": \"Veri/Şehir haritası.pak\",\t\"size\": 12}\r\n  ]\r\n}\r\n";
inline constexpr const char kFixtureSignatureFile[] =
    "DM-MANIFEST-IMZA 1 ed25519 b2f9195ca9cd2995 "
    "2cb241f7357a372082bea73a5361fc93f3852042a835bea801331cb59b94f136"
    "48cc0b32a1db7559399b02def33dcd7937e6afc3887b0c42cad8f0c4a3c7b706\r\n";

inline TrustedKey FixtureKeyRow(const char* name, const char* hex) {
  TrustedKey key{name, {}};
  auto nibble = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
  for (size_t i = 0; i < 32; ++i)
    key.publicKey[i] = static_cast<uint8_t>(nibble(hex[2 * i]) * 16 + nibble(hex[2 * i + 1]));
  return key;
}

// Row 0 is unnamed (skipped), row 1 trusts the development key as "gelistirme".
inline const TrustedKey kFixtureKeyTable[] = {{nullptr, {}}, FixtureKeyRow("gelistirme", kFixtureDevPublicKey)};

}  // namespace dl
