// The store that outgrows one machine: a PostgreSQL database named by a
// libpq connection string, shared by any number of dmrapor processes behind
// one load balancer. A report is durable when the server's COMMIT returns
// (the database's own synchronous_commit decides how durable that is).
// Tables are made on first use.
#pragma once

#include <memory>
#include <string>

#include "report_server/report_store.h"

namespace dl {

// Null, with the reason in `error`, when the database cannot be reached or
// the tables cannot be made.
std::unique_ptr<ReportStore> OpenPostgresStore(const std::string& connection, std::string& error);

// `sql` with each "?" replaced by $1, $2, ... in order.
std::string NumberedParameters(const std::string& sql);

}  // namespace dl
