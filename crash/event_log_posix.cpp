#include "crash/event_log.h"

namespace dl {

EventLogWalk WalkApplicationLog(const std::wstring&, const EventRecordVisitor&) { return EventLogWalk::NoEventLog; }

}  // namespace dl
