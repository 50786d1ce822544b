// The manifest read straight from its text into the model, without a JSON
// tree: the everyday start reads a release of tens of thousands of files this
// way. It gives up (false) on anything but a valid manifest it can read in
// one pass, and on a member given twice; ParseManifest then reads the same
// bytes as a tree and reports why. On true `manifest` equals what the tree
// reading gives. Pure function of the bytes.
#pragma once

#include <cstddef>

#include "release/manifest.h"

namespace dl {

// `manifest` starts as a default Manifest; on false it holds a partial model.
bool ReadManifestDirect(const char* data, size_t length, Manifest& manifest);

}  // namespace dl
