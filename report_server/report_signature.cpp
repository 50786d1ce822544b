#include "report_server/report_signature.h"

#include "base/text.h"
#include "crypto/sha256.h"

namespace dl {
namespace {

constexpr size_t kMaxHeaderLines = 40;
constexpr size_t kMaxValueBytes = 300;
constexpr size_t kSignatureKeyLength = 16;

// Length of the UTF-8 character at the start of `text`; 0 when it is not one.
size_t Utf8CharLength(std::string_view text) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  size_t length = 0;
  uint32_t value = 0;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) length = 2, value = lead & 0x1F;
  else if (lead >= 0xE0 && lead <= 0xEF) length = 3, value = lead & 0x0F;
  else if (lead >= 0xF0 && lead <= 0xF4) length = 4, value = lead & 0x07;
  else return 0;
  if (text.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte(i) & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not characters.
  if ((length == 3 && value < 0x800) || (length == 4 && (value < 0x10000 || value > 0x10FFFF)) ||
      (value >= 0xD800 && value <= 0xDFFF))
    return 0;
  return length;
}

}  // namespace

std::string PrintableLine(std::string_view text, size_t limit) {
  std::string out;
  while (!text.empty()) {
    size_t length = Utf8CharLength(text);
    std::string_view piece = text.substr(0, length ? length : 1);
    const bool control = length == 1 && (static_cast<unsigned char>(text[0]) < 0x20 || text[0] == 0x7F);
    if (!length || control) piece = "?";
    if (out.size() + piece.size() > limit) break;
    out += piece;
    text.remove_prefix(length ? length : 1);
  }
  return out;
}

ReportSignature ReadSignature(std::string_view body, std::string_view uploadType) {
  ReportSignature signature;
  std::string type, error, version;
  size_t lines = 0;
  while (!body.empty() && lines++ < kMaxHeaderLines) {
    const size_t end = body.find('\n');
    const std::string line = Trim(body.substr(0, end));
    body.remove_prefix(end == std::string_view::npos ? body.size() : end + 1);
    if (line.empty()) break;
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string name = line.substr(0, colon);
    std::string value = Trim(std::string_view(line).substr(colon + 1));
    if (name == "Tur" && type.empty()) type = std::move(value);
    else if (name == "Hata" && error.empty()) error = std::move(value);
    else if (name == "Surum" && version.empty()) version = std::move(value);
  }
  signature.type = PrintableLine(type.empty() ? uploadType : std::string_view(type), kMaxValueBytes);
  signature.error = PrintableLine(error.empty() ? "-" : error, kMaxValueBytes);
  signature.version = PrintableLine(version.empty() ? "-" : version, kMaxValueBytes);
  if (signature.type.empty()) signature.type = "-";
  const std::string keyText = signature.type + "\n" + signature.error;
  signature.key = Sha256Hex(keyText.data(), keyText.size()).substr(0, kSignatureKeyLength);
  return signature;
}

}  // namespace dl
