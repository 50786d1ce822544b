#include "release/release_key.h"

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

struct Entry {
  std::string_view name;  // empty: the name is made from the position
  std::string_view hex;
};

// One more than a list may hold, so "too many" is told apart from "enough".
struct Entries {
  std::array<Entry, kMaxReleaseKeys + 1> items{};
  size_t count = 0;
  bool wellFormed = true;
};

// The entries in order, stopping after one more than a list may hold or at the
// first malformed one.
constexpr Entries SplitEntries(std::string_view text) {
  Entries entries;
  size_t i = 0;
  while (i < text.size() && entries.count < entries.items.size()) {
    while (i < text.size() && IsSeparator(text[i])) ++i;
    const size_t start = i;
    while (i < text.size() && !IsSeparator(text[i])) ++i;
    if (i == start) break;
    const std::string_view item = text.substr(start, i - start);
    const size_t equals = item.find('=');
    Entry entry{std::string_view(), item};
    if (equals != std::string_view::npos) {
      entry = Entry{item.substr(0, equals), item.substr(equals + 1)};
      if (!IsName(entry.name)) entries.wellFormed = false;
    }
    if (!IsKeyText(entry.hex)) entries.wellFormed = false;
    if (!entries.wellFormed) return entries;
    entries.items[entries.count++] = entry;
  }
  return entries;
}

// Whether `name` is the name an unnamed entry at `position` (0-based) gets.
constexpr bool IsMadeName(std::string_view name, size_t position) {
  if (position == 0) return name == std::string_view(kFirstKeyName);
  constexpr std::string_view kPrefix = "anahtar-";
  if (name.substr(0, kPrefix.size()) != kPrefix) return false;
  size_t number = position + 1;
  std::string_view digits = name.substr(kPrefix.size());
  if (digits.empty()) return false;
  for (size_t i = digits.size(); i-- > 0; number /= 10) {
    if (number == 0 || digits[i] != static_cast<char>('0' + number % 10)) return false;
  }
  return number == 0 && digits[0] != '0';
}

constexpr bool SameName(const Entry& a, size_t aPosition, const Entry& b, size_t bPosition) {
  if (!a.name.empty() && !b.name.empty()) return a.name == b.name;
  if (!a.name.empty()) return IsMadeName(a.name, bPosition);
  if (!b.name.empty()) return IsMadeName(b.name, aPosition);
  return false;  // two made names differ by their positions
}

constexpr bool SameKey(std::string_view a, std::string_view b) {
  for (size_t i = 0; i < a.size(); ++i)
    if (HexValue(a[i]) != HexValue(b[i])) return false;
  return true;
}

// The one verdict on a setting's text, for the build (static_assert below) and
// the program alike: null when it is one to kMaxReleaseKeys well-formed entries
// with no key and no name (given or made) twice, else the English reason.
// cmake/DlReleaseSettings.cmake follows the same rules, and
// tests/release/release_key_table_test.sh holds the two to one verdict.
constexpr const char* ReleaseKeyListProblem(std::string_view text) {
  const Entries entries = SplitEntries(text);
  if (!entries.wellFormed) return "each key must be 64 hexadecimal characters, optionally written as name=key";
  if (entries.count == 0) return "no key given";
  if (entries.count > kMaxReleaseKeys) return "at most 4 keys";
  for (size_t i = 0; i < entries.count; ++i) {
    for (size_t j = 0; j < i; ++j) {
      if (SameKey(entries.items[i].hex, entries.items[j].hex)) return "a key is given twice";
      if (SameName(entries.items[i], i, entries.items[j], j)) return "a name is given twice";
    }
  }
  return nullptr;
}

static_assert(kMaxReleaseKeys == 4, "ReleaseKeyListProblem's text names the limit");

// A setting the program would refuse must stop the build: a launcher with no
// key must never be built.
static_assert(ReleaseKeyListProblem(DL_RELEASE_PUBLIC_KEY) == nullptr,
              "DL_RELEASE_PUBLIC_KEY must be one to four keys of 64 hexadecimal characters, each optionally "
              "written as name=key, with no key or name twice");

std::array<uint8_t, 32> DecodeKey(std::string_view text) {
  std::array<uint8_t, 32> key{};
  for (size_t i = 0; i < key.size(); ++i)
    key[i] = static_cast<uint8_t>(HexValue(text[2 * i]) * 16 + HexValue(text[2 * i + 1]));
  return key;
}

}  // namespace

bool ParseReleaseKeyList(std::string_view text, std::vector<ReleaseKey>& keys, std::string& error) {
  if (const char* problem = ReleaseKeyListProblem(text)) {
    error = problem;
    return false;
  }
  const Entries entries = SplitEntries(text);
  std::vector<ReleaseKey> parsed;
  for (size_t i = 0; i < entries.count; ++i) {
    ReleaseKey key;
    key.publicKey = DecodeKey(entries.items[i].hex);
    key.name = !entries.items[i].name.empty() ? std::string(entries.items[i].name)
               : i == 0                       ? std::string(kFirstKeyName)
                                              : FormatNarrow("anahtar-%zu", i + 1);
    parsed.push_back(std::move(key));
  }
  keys = std::move(parsed);
  return true;
}

const std::vector<ReleaseKey>& ReleaseKeys() {
  // Built on first use rather than at start-up, so no other static's
  // initialisation order matters. The static_assert above keeps the parse from
  // failing; were it to fail, the table stays empty and, as signatures are
  // still checked, no manifest verifies.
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
  // Never empty: the build refuses a setting the parser would (see above).
  static const std::array<uint8_t, 32> kNone{};
  return ReleaseKeys().empty() ? kNone : ReleaseKeys().front().publicKey;
}

}  // namespace dl
