// One-time preparation of the cryptography library behind the SHA-256 (Linux)
// and Ed25519 code. Thread-safe; the first caller does the work, later callers
// get the same answer.
#pragma once

namespace dl {

// False when the library is older than the one we were built against; nothing
// may then call into it.
bool InitGcrypt();

}  // namespace dl
