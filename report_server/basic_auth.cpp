#include "report_server/basic_auth.h"

#include "base/files.h"
#include "base/unicode.h"

namespace dl {

bool ReadPasswordFile(const std::string& path, std::string& password, std::string& error) {
  std::string text;
  if (!ReadWholeFile(ToUtf16(path), text)) {
    error = "Parola dosyası okunamadı: " + path;
    return false;
  }
  password = text.substr(0, text.find_first_of("\r\n"));
  if (password.empty()) {
    error = "Parola dosyasının ilk satırı boş: " + path;
    return false;
  }
  return true;
}

std::string Base64(std::string_view bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t v = (static_cast<uint8_t>(bytes[i]) << 16) | (static_cast<uint8_t>(bytes[i + 1]) << 8) |
                       static_cast<uint8_t>(bytes[i + 2]);
    out += {kDigits[v >> 18], kDigits[(v >> 12) & 63], kDigits[(v >> 6) & 63], kDigits[v & 63]};
  }
  if (bytes.size() - i == 1) {
    const uint32_t v = static_cast<uint8_t>(bytes[i]) << 16;
    out += {kDigits[v >> 18], kDigits[(v >> 12) & 63], '=', '='};
  } else if (bytes.size() - i == 2) {
    const uint32_t v = (static_cast<uint8_t>(bytes[i]) << 16) | (static_cast<uint8_t>(bytes[i + 1]) << 8);
    out += {kDigits[v >> 18], kDigits[(v >> 12) & 63], kDigits[(v >> 6) & 63], '='};
  }
  return out;
}

std::string OperatorAuthorization(const std::string& password) {
  return "Basic " + Base64(std::string(kOperatorUser) + ":" + password);
}

BasicAuth::BasicAuth(const std::string& password)
    : expected_(password.empty() ? std::string() : OperatorAuthorization(password)) {}

bool BasicAuth::Allows(std::string_view authorization) const {
  if (expected_.empty()) return false;
  // Every byte of the expected text is compared whatever came before, so
  // the answer's timing does not tell how much of a guess was right.
  unsigned char difference = authorization.size() == expected_.size() ? 0 : 1;
  for (size_t i = 0; i < expected_.size(); ++i)
    difference |= static_cast<unsigned char>(expected_[i] ^ (i < authorization.size() ? authorization[i] : 0));
  return difference == 0;
}

}  // namespace dl
