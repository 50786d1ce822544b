// The pace of every transfer of a synchronisation run, built in one place from
// the run's options so no route can be left without its floor or its cap.
#pragma once

#include "net/http_client.h"
#include "update/sync_types.h"

namespace dl {

class RateLimit;

// The options' rate floor (minRateBytesPerSec over minRateWindowSec) and
// `cap` (the run's shared speed cap, may be null; must outlive every client
// made with the result), without a deadline: fetches that must end in a
// bounded time set one on their copy (ManifestPace). Pure.
TransferPace RunPace(const SyncOptions& options, RateLimit* cap);

// RunPace with the deadline of a manifest fetch: manifestDeadlineSec from now.
TransferPace ManifestPace(const SyncOptions& options, RateLimit* cap);

}  // namespace dl
