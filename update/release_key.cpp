#include "update/release_key.h"

#include "base/format.h"
#include "base/text.h"

#ifndef DL_RELEASE_PUBLIC_KEY
#error "the build must define DL_RELEASE_PUBLIC_KEY (one key of 64 hexadecimal characters, or a list)"
#endif

namespace dl {
namespace {

constexpr char kFirstKeyName[] = "tarnh-2026-11";
constexpr size_t kMaxNameLength = 32;

constexpr int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr bool IsSeparator(char c) { return c == ',' || c == ';' || c == ' ' || c == '\t'; }

constexpr bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
}

constexpr bool IsKeyText(std::string_view text) {
  if (text.size() != 64) return false;
  for (char c : text)
    if (HexValue(c) < 0) return false;
  return true;
}

constexpr bool IsName(std::string_view text) {
  if (text.empty() || text.size() > kMaxNameLength) return false;
  for (char c : text)
    if (!IsNameChar(c)) return false;
  return true;
}

// Calls `entry(name, hex)` for each entry in order; false at the first
// malformed one.
template <typename Fn>
constexpr bool ForEachEntry(std::string_view text, Fn entry) {
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsSeparator(text[i])) ++i;
    const size_t start = i;
    while (i < text.size() && !IsSeparator(text[i])) ++i;
    if (i == start) break;
    const std::string_view item = text.substr(start, i - start);
    const size_t equals = item.find('=');
    const std::string_view name = equals == std::string_view::npos ? std::string_view() : item.substr(0, equals);
    const std::string_view hex = equals == std::string_view::npos ? item : item.substr(equals + 1);
    if (equals != std::string_view::npos && !IsName(name)) return false;
    if (!IsKeyText(hex)) return false;
    if (!entry(name, hex)) return false;
  }
  return true;
}

constexpr size_t CountEntries(std::string_view text) {
  size_t count = 0;
  if (!ForEachEntry(text, [&](std::string_view, std::string_view) { return ++count, true; })) return 0;
  return count;
}

// A malformed setting must stop the build, not yield a launcher that trusts nothing.
static_assert(CountEntries(DL_RELEASE_PUBLIC_KEY) >= 1 && CountEntries(DL_RELEASE_PUBLIC_KEY) <= kMaxReleaseKeys,
              "DL_RELEASE_PUBLIC_KEY must be one to four keys of 64 hexadecimal characters, each optionally "
              "written as name=key");

std::array<uint8_t, 32> DecodeKey(std::string_view text) {
  std::array<uint8_t, 32> key{};
  for (size_t i = 0; i < key.size(); ++i)
    key[i] = static_cast<uint8_t>(HexValue(text[2 * i]) * 16 + HexValue(text[2 * i + 1]));
  return key;
}

}  // namespace

bool ParseReleaseKeyList(std::string_view text, std::vector<ReleaseKey>& keys, std::string& error) {
  std::vector<ReleaseKey> parsed;
  std::string problem;
  const bool wellFormed = ForEachEntry(text, [&](std::string_view name, std::string_view hex) {
    ReleaseKey key;
    key.publicKey = DecodeKey(hex);
    key.name = !name.empty()    ? std::string(name)
               : parsed.empty() ? std::string(kFirstKeyName)
                                : FormatNarrow("anahtar-%zu", parsed.size() + 1);
    for (const ReleaseKey& earlier : parsed) {
      if (earlier.publicKey == key.publicKey) problem = "a key is given twice";
      if (earlier.name == key.name) problem = "the name " + key.name + " is given twice";
    }
    parsed.push_back(std::move(key));
    return problem.empty();
  });
  if (!problem.empty()) {
    error = problem;
    return false;
  }
  if (!wellFormed) {
    error = "each key must be 64 hexadecimal characters, optionally written as name=key";
    return false;
  }
  if (parsed.empty()) {
    error = "no key given";
    return false;
  }
  if (parsed.size() > kMaxReleaseKeys) {
    error = FormatNarrow("at most %zu keys", kMaxReleaseKeys);
    return false;
  }
  keys = std::move(parsed);
  return true;
}

const std::vector<ReleaseKey>& ReleaseKeys() {
  // Built on first use rather than at start-up, so no other static's
  // initialisation order matters; the static_assert above keeps it from failing.
  static const std::vector<ReleaseKey> keys = [] {
    std::vector<ReleaseKey> parsed;
    std::string error;
    ParseReleaseKeyList(DL_RELEASE_PUBLIC_KEY, parsed, error);
    return parsed;
  }();
  return keys;
}

std::string ReleasePublicKeyHex() {
  const std::array<uint8_t, 32>& key = ReleasePublicKey();
  return LowerHex(key.data(), key.size());
}

const std::array<uint8_t, 32>& ReleasePublicKey() {
  // Empty only for a setting that names one key twice, which the configuration
  // refuses (cmake/DlReleaseSettings.cmake); then nothing verifies.
  static const std::array<uint8_t, 32> kNone{};
  return ReleaseKeys().empty() ? kNone : ReleaseKeys().front().publicKey;
}

}  // namespace dl
