// The platform's event log: the "Application" channel walked newest first
// (wevtapi on Windows; Linux has none). Thread-safe.
#pragma once

#include <string>

#include "crash/crash_event.h"

namespace dl {

// Runs `query` (an XPath filter) against the Application channel and hands
// each record, rendered as XML, to `visit` until it returns false or the
// records run out. A record that cannot be rendered is skipped.
EventLogWalk WalkApplicationLog(const std::wstring& query, const EventRecordVisitor& visit);

}  // namespace dl
