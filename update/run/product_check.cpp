/*
 * Compares a manifest's product and channel with the launcher's and builds the Turkish refusal
 * that names both; the build must define the two product macros or compilation stops.
 */
#include "update/run/product_check.h"

#include "base/unicode.h"

#ifndef DL_PRODUCT_NAME
#error "the build must define DL_PRODUCT_NAME and DL_PRODUCT_CHANNEL (empty: no product check)"
#endif

namespace dl {
namespace {

// A missing product reads as "ürün adı yok". The channel is added only when it is not empty, so
// ("x", "") prints as just "\"x\"".
std::wstring Named(std::string_view product, std::string_view channel) {
  std::wstring text = product.empty() ? L"ürün adı yok" : L"\"" + ToUtf16(product) + L"\"";
  if (!channel.empty()) text += L", kanal \"" + ToUtf16(channel) + L"\"";
  return text;
}

}  // namespace

std::string_view BuiltInProductName() { return DL_PRODUCT_NAME; }
std::string_view BuiltInProductChannel() { return DL_PRODUCT_CHANNEL; }

std::wstring ProductMismatch(const Manifest& manifest, std::string_view name, std::string_view channel) {
  // An empty launcher name accepts every manifest. Otherwise product and channel must both match
  // byte for byte, letter case included, so a launcher with no channel refuses a manifest that
  // names one.
  if (name.empty() || (manifest.product == name && manifest.channel == channel)) return {};
  return L"BAŞKA ÜRÜN: sunucudaki manifest (" + Named(manifest.product, manifest.channel) + L") bu launcher'ın (" +
         Named(name, channel) + L") değil";
}

}  // namespace dl
