// The ledger of old copies moved aside while a game client held them
// ("yana_alinan.txt" in the data folder): one full path per line, UTF-8, CR LF.
// Both calls run on the sync worker thread; the ledger has no lock. Nothing
// here fails a run: unreadable means empty, write failures are ignored.
#pragma once

#include <string>
#include <vector>

#include "update/sync_types.h"

namespace dl {

// dataDir + separator + "yana_alinan.txt".
std::wstring MovedAsideLedgerPath(const std::wstring& dataDir);

// Adds the paths, in order, to the ledger of options.dataDir. An empty list
// leaves the ledger alone.
void AppendMovedAside(const SyncOptions& options, const std::vector<std::wstring>& paths);

// Deletes every listed copy nothing holds any more; keeps the lines of copies
// that still exist and rewrites the ledger with CR LF (or deletes it when none
// is left). Only files below options.root whose names end in ".old" are ever
// deleted; a line naming anything else is dropped untouched. Logs the number
// deleted, if any, to options.log.
void CleanMovedAside(const SyncOptions& options);

}  // namespace dl
