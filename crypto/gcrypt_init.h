// One-time preparation of the cryptography library behind the SHA-256 (Linux)
// and Ed25519 code. Thread-safe; the first caller does the work and decides
// whether the library's secure memory is on, later callers get the same answer.
#pragma once

namespace dl {

// False when the library is older than the one we were built against; nothing
// may then call into it. Prepares without secure memory when nothing prepared
// the library before: the launcher only hashes and verifies public data.
bool InitGcrypt();

// For a program that holds private keys (the publisher): must come before any
// other use of the library. Prepares it with its secure memory pool on, so
// secret numbers live in locked memory that is wiped when freed. False when
// the library cannot start or was already prepared without secure memory.
bool InitGcryptSecureMemory();

}  // namespace dl
