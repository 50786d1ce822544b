// The store of one machine: one SQLite file in the data folder, written
// with a write-ahead log that is synced at every commit, so a report is on
// disk when PutBatch returns. No set-up: the file and tables are made on
// first use.
#pragma once

#include <memory>
#include <string>

#include "report_server/report_store.h"

namespace dl {

// Opens (or creates) "raporlar.sqlite" in `folder`, creating the folder.
// Null, with the reason in `error`, when the database cannot be opened.
std::unique_ptr<ReportStore> OpenSqliteStore(const std::string& folder, std::string& error);

}  // namespace dl
