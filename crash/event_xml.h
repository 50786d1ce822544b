// One event log record, rendered as XML by the system, read into a CrashEvent.
// Pure text work: any thread.
#pragma once

#include <string>

#include "crash/crash_event.h"

namespace dl {

// Reads a record rendered as XML with a plain text search (the system's
// rendering is regular enough). False when it has no event id.
bool ParseEventXml(const std::wstring& xml, CrashEvent& event);

}  // namespace dl
