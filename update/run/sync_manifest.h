// The first half of a synchronisation run: fetching manifest.json and its
// signature file, judging the one by the other (up to three attempts), parsing
// it and storing the accepted bytes in the data folder. Sync thread only.
#pragma once

#include <string>
#include <vector>

#include "release/check_signature.h"
#include "release/manifest.h"
#include "update/run/sync_state.h"

namespace dl {

class HttpClient;

// Largest manifest body fetched.
inline constexpr uint64_t kMaxManifestBytes = 64ull * 1024 * 1024;

struct ManifestFetch {
  enum State { Accepted, Unusable, Cancelled };
  State state = Unusable;
  Manifest manifest;       // when Accepted
  std::wstring lastError;  // when Unusable: why the server's manifest cannot be used
  size_t server = 0;       // when Accepted: the index of the server that gave it
  // Servers that gave no answer at all (or a server error) for the manifest.
  std::vector<size_t> unreachable;
  // Servers whose manifest was refused (older, expired, another product's, or
  // its signature failed) and that gave none that was accepted.
  std::vector<size_t> refused;
};

// Sets the run's signatureStatus and signatureFailed. Accepted: the manifest was
// verified (or checking is off, or an unsigned one was tolerated), is not older
// than the newest accepted one nor past its "expiresUtc", and its exact bytes
// are stored as the local copy (a verified one also moves the stored newest
// time forward); nothing else is written otherwise. A refused manifest sets
// signatureFailed and the run's refusal. While
// signatures are checked, a body is parsed only after its signature verified
// (a failing body of at most 1 MiB is parsed too, to name what is wrong with it).
//
// `servers` (at least one manifest URL, the patch server's first) are asked
// in order, each with a client of its own whose deadline is the options'
// manifestDeadlineSec; the first whose manifest is accepted wins and its
// signature comes from the same server. When none is, and a signature failed,
// all are asked again (three rounds, 1.5 s apart); otherwise the run goes on
// without a manifest from the server. With several servers each one that
// failed is logged with its URL.
ManifestFetch FetchAcceptedManifest(SyncRun& run, const std::vector<std::string>& servers);

// dataDir + separator + "manifest.json": the last accepted manifest.
std::wstring StoredManifestPath(const std::wstring& dataDir);
// Its signature beside it: StoredManifestPath + ".sig".
std::wstring StoredSignaturePath(const std::wstring& dataDir);

// The signature stored beside the stored manifest (StoredManifestPath +
// ".sig"): Found with its text, NotFound, or Failed when it cannot be read.
FetchedSignature ReadStoredSignature(const std::wstring& dataDir);

// Whether stored manifest bytes `body` still verify with their stored
// `signature` under the run's keys and policy, as a server's manifest would: a
// file in the data folder is no more trusted than one from the network. True
// without a look when signatures are off, and for an unsigned one while the
// policy still accepts unsigned manifests; false with the Turkish status
// otherwise.
bool StoredManifestVerifies(const SyncOptions& options, const std::string& body, const FetchedSignature& signature,
                            std::wstring& status);

}  // namespace dl
