#include "publisher/private_key_pem.h"

#include <cstring>

#include "publisher/base64.h"

namespace dl {
namespace {

constexpr std::string_view kBegin = "-----BEGIN PRIVATE KEY-----";
constexpr std::string_view kEnd = "-----END PRIVATE KEY-----";
// SEQUENCE { INTEGER 0, SEQUENCE { OID 1.3.101.112 (Ed25519) }, OCTET STRING { OCTET STRING (32) } }
constexpr uint8_t kHeader[16] = {0x30, 0x2e, 0x02, 0x01, 0x00, 0x30, 0x05, 0x06,
                                 0x03, 0x2b, 0x65, 0x70, 0x04, 0x22, 0x04, 0x20};

}  // namespace

std::string EncodePrivateKeyPem(const SigningKey& key) {
  std::string der(reinterpret_cast<const char*>(kHeader), sizeof kHeader);
  der.append(reinterpret_cast<const char*>(key.seed.data()), key.seed.size());
  std::string body = Base64Encode(der);
  WipeSecret(der);
  std::string pem;
  pem.reserve(kBegin.size() + body.size() + kEnd.size() + 3);
  pem.append(kBegin).append("\n").append(body).append("\n").append(kEnd).append("\n");
  WipeSecret(body);
  return pem;
}

bool DecodePrivateKeyPem(std::string_view text, SigningKey& out, std::string& error) {
  const size_t begin = text.find(kBegin);
  if (begin == std::string_view::npos) {
    error = "özel anahtar dosyası değil (\"" + std::string(kBegin) + "\" satırı yok)";
    return false;
  }
  const size_t bodyStart = begin + kBegin.size();
  const size_t end = text.find(kEnd, bodyStart);
  if (end == std::string_view::npos) {
    error = "özel anahtar dosyası eksik (\"" + std::string(kEnd) + "\" satırı yok)";
    return false;
  }
  std::string der;
  if (!Base64Decode(text.substr(bodyStart, end - bodyStart), der)) {
    error = "özel anahtar dosyası bozuk (base64 okunamadı)";
    return false;
  }
  if (der.size() != sizeof kHeader + 32 || std::memcmp(der.data(), kHeader, sizeof kHeader) != 0) {
    WipeSecret(der);
    error = "özel anahtar Ed25519 anahtarı değil (PKCS#8 Ed25519 bekleniyor)";
    return false;
  }
  const bool ok = SigningKeyFromSeed(reinterpret_cast<const uint8_t*>(der.data()) + sizeof kHeader, out, error);
  WipeSecret(der);
  return ok;
}

}  // namespace dl
