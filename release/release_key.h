// The public keys a release manifest may be signed with, fixed at build time
// (DL_RELEASE_PUBLIC_KEY; by default the development key of tests/keys). The
// setting holds one key or a short list, so a key can be rotated with one
// launcher release that trusts the old and the new key. Constant data;
// thread-safe.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dl {

// Most keys one build trusts.
inline constexpr size_t kMaxReleaseKeys = 4;

struct ReleaseKey {
  std::string name;  // shown in status texts, e.g. "tarnh-2026-11"
  std::array<uint8_t, 32> publicKey{};
};

// Reads the setting's text: entries separated by ',', ';' or blanks, each
// "<64 hex>" or "<name>=<64 hex>" (name: 1-32 of A-Z a-z 0-9 . _ -). An entry
// without a name is called "tarnh-2026-11" when it comes first and "anahtar-N"
// (its position) otherwise. False with an English reason for no entry, more
// than kMaxReleaseKeys, a malformed entry or a key or name given twice.
bool ParseReleaseKeyList(std::string_view text, std::vector<ReleaseKey>& keys, std::string& error);

// The keys of this build, in the setting's order (one at least, as the
// configuration checks the setting).
const std::vector<ReleaseKey>& ReleaseKeys();

// The first key: 64 lower-case hexadecimal characters, and its 32 bytes.
std::string ReleasePublicKeyHex();
const std::array<uint8_t, 32>& ReleasePublicKey();

}  // namespace dl
