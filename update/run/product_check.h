// Whether a release is for the product this launcher is built for. A test
// channel or another title signed with the same key must not install over the
// game: a launcher built with a product name (DL_PRODUCT_NAME, with
// DL_PRODUCT_CHANNEL) takes only manifests that name the same product and
// channel. Pure; thread-safe.
#pragma once

#include <string>
#include <string_view>

#include "release/manifest.h"

namespace dl {

// The build's product name and channel; empty when the build names none.
std::string_view BuiltInProductName();
std::string_view BuiltInProductChannel();

// Empty when `manifest` may be used by a launcher for `name` and `channel`
// (always when `name` is empty); otherwise the Turkish status naming both.
// A manifest that names no product is refused by a launcher that has one.
std::wstring ProductMismatch(const Manifest& manifest, std::string_view name, std::string_view channel);

}  // namespace dl
