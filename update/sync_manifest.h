// The first half of a synchronisation run: fetching manifest.json and its
// signature file, judging the one by the other (up to three attempts), parsing
// it and storing the accepted bytes in the data folder. Sync thread only.
#pragma once

#include <string>

#include "update/manifest.h"
#include "update/sync_state.h"

namespace dl {

class HttpClient;

// Largest manifest body fetched.
inline constexpr uint64_t kMaxManifestBytes = 64ull * 1024 * 1024;

struct ManifestFetch {
  enum State { Accepted, Unusable, Cancelled };
  State state = Unusable;
  Manifest manifest;       // when Accepted
  std::wstring lastError;  // when Unusable: why the server's manifest cannot be used
};

// Sets the run's signatureStatus and signatureFailed. Accepted: the manifest was
// verified (or checking is off, or an unsigned one was tolerated), is not older
// than the newest accepted one nor past its "expiresUtc", and its exact bytes
// are stored as the local copy (a verified one also moves the stored newest
// time forward); nothing else is written otherwise. A refused manifest sets
// signatureFailed and the run's refusal. While
// signatures are checked, a body is parsed only after its signature verified
// (a failing body of at most 1 MiB is parsed too, to name what is wrong with it).
ManifestFetch FetchAcceptedManifest(SyncRun& run, HttpClient& client);

// dataDir + separator + "manifest.json": the last accepted manifest.
std::wstring StoredManifestPath(const std::wstring& dataDir);

}  // namespace dl
