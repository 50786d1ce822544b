/*
 * Reads a one-line signature file and checks it against the manifest bytes with Ed25519 under a
 * trusted key table. VerifyManifestSignature first clears its outputs and refuses a table with no
 * named row before it looks at the file. It then strips a byte-order mark and trailing blanks,
 * splits the line into fields and checks them in order, so the first bad field names the error.
 * The key id in field 4 selects which named rows are tried, and the signed message is the fixed
 * prefix followed by the manifest exactly as served.
 */
#include "release/signature.h"

#include <array>
#include <span>
#include <vector>

#include "crypto/ed25519.h"
#include "crypto/key_id.h"

namespace dl {
namespace {

constexpr std::string_view kMagic = "DM-MANIFEST-IMZA";
constexpr std::string_view kVersion = "1";
constexpr std::string_view kAlgorithm = "ed25519";
// Must equal kMagic, a hyphen, kVersion and a newline, so a new version needs both changed
// together.
constexpr std::string_view kSignedPrefix = "DM-MANIFEST-IMZA-1\n";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// signature_test.cpp compares these texts literally, so a change here must be made there as well.
constexpr char kNoKey[] = "launcher'da gömülü genel anahtar yok";
constexpr char kTooLarge[] = "imza dosyası çok büyük";
constexpr char kNotOneLine[] = "imza dosyası tek satır olmalı";
constexpr char kUnknownFormat[] = "imza dosyası biçimi tanınmadı";
constexpr char kBadVersion[] = "imza sürümü desteklenmiyor";
constexpr char kBadAlgorithm[] = "imza algoritması desteklenmiyor";
constexpr char kBadKeyId[] = "anahtar kimliği geçersiz";
constexpr char kBadSignature[] = "imza geçersiz (128 hex olmalı)";
constexpr char kNoMatch[] = "imza tutmadı (manifest değişmiş ya da başka anahtarla imzalanmış)";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsHexOfLength(std::string_view text, size_t length) {
  if (text.size() != length) return false;
  for (char c : text)
    if (HexValue(c) < 0) return false;
  return true;
}

// Only space and tab separate fields; a vertical tab stays inside a field.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Only A to F are lowered. It is applied to the key id only after that field is known to be hex.
std::string LowerText(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

// Fields separated by runs of spaces and tabs; blanks at either end make none.
std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    const size_t start = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    if (i > start) fields.push_back(line.substr(start, i - start));
  }
  return fields;
}

// A zero or negative count never enters the loop, so such a table has no usable key.
bool HasNamedRow(const TrustedKey* table, int32_t count) {
  if (table == nullptr) return false;
  for (int32_t i = 0; i < count; ++i)
    if (table[i].keyName != nullptr) return true;
  return false;
}

SignatureVerdict Fail(std::string* error, const char* text, SignatureVerdict result) {
  if (error != nullptr) *error = text;
  return result;
}

}  // namespace

std::string SignatureUrl(const std::string& manifestUrl) {
  std::string url = manifestUrl;
  // Whichever of the two characters comes first wins, so in ?a=1#b the ".sig" goes before the '?'.
  const size_t cut = url.find_first_of("?#");
  url.insert(cut == std::string::npos ? url.size() : cut, ".sig");
  return url;
}

SignatureVerdict VerifyManifestSignature(std::string_view manifest, std::string_view signatureFile,
                                         const TrustedKey* table, int32_t count, std::string* keyId,
                                         std::string* matchedKeyName, std::string* error) {
  if (keyId != nullptr) keyId->clear();
  if (matchedKeyName != nullptr) matchedKeyName->clear();
  if (error != nullptr) error->clear();

  // Checked before the size limit and the syntax, so a build with no named key reports that
  // whatever file arrives.
  if (!HasNamedRow(table, count)) return Fail(error, kNoKey, SignatureVerdict::NoUsableKey);
  if (signatureFile.size() > kMaxSignatureFileSize) return Fail(error, kTooLarge, SignatureVerdict::Malformed);

  std::string_view text = signatureFile;
  // At most one full three-byte mark is skipped. A second mark, or two bytes of one, stays in
  // place and fails the field checks.
  if (text.size() > 2 && text.substr(0, 3) == kByteOrderMark) text.remove_prefix(3);
  while (!text.empty() && (IsBlank(text.back()) || text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
  // Trailing line ends are already gone, so any CR or LF left, including one at the very start,
  // means more than one line.
  if (text.find_first_of("\r\n") != std::string_view::npos)
    return Fail(error, kNotOneLine, SignatureVerdict::Malformed);

  const std::vector<std::string_view> fields = SplitFields(text);
  if (fields.size() != 5 || fields[0] != kMagic) return Fail(error, kUnknownFormat, SignatureVerdict::Malformed);
  if (fields[1] != kVersion) return Fail(error, kBadVersion, SignatureVerdict::Malformed);
  if (fields[2] != kAlgorithm) return Fail(error, kBadAlgorithm, SignatureVerdict::Malformed);
  if (!IsHexOfLength(fields[3], 16)) return Fail(error, kBadKeyId, SignatureVerdict::Malformed);
  if (!IsHexOfLength(fields[4], 128)) return Fail(error, kBadSignature, SignatureVerdict::Malformed);

  std::array<uint8_t, 64> signature;
  // Both digits are known to be hex here, so HexValue never returns -1 in this loop.
  for (size_t i = 0; i < signature.size(); ++i)
    signature[i] = static_cast<uint8_t>(HexValue(fields[4][2 * i]) * 16 + HexValue(fields[4][2 * i + 1]));
  // Set before any key is tried, so a NoKeyVerifies result still reports which key id the file
  // named.
  if (keyId != nullptr) keyId->assign(fields[3]);

  std::string message;
  message.reserve(kSignedPrefix.size() + manifest.size());
  message.append(kSignedPrefix);
  message.append(manifest);

  // The file's key id picks the key, so a build that trusts an old and a new
  // key checks each signature once; a key id no row has fails like a wrong key.
  const std::string wantedId = LowerText(fields[3]);
  for (int32_t i = 0; i < count; ++i) {
    const TrustedKey& row = table[i];
    if (row.keyName == nullptr) continue;
    if (Ed25519KeyId(std::span<const uint8_t, 32>(row.publicKey)) != wantedId) continue;
    // Returns on the first row that verifies, so when two rows hold the same key, the earlier
    // row's name is reported.
    if (VerifyEd25519(std::span<const uint8_t, 32>(row.publicKey), message.data(), message.size(), signature)) {
      if (matchedKeyName != nullptr) *matchedKeyName = row.keyName;
      return SignatureVerdict::Valid;
    }
  }
  return Fail(error, kNoMatch, SignatureVerdict::NoKeyVerifies);
}

}  // namespace dl
