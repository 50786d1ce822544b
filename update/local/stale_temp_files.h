// Leftovers of a run that was killed while it rewrote one of its own data files:
// the "<file>.<pid>.tmp" names an atomic write leaves behind when the process
// dies between writing and renaming.
#pragma once

#include <string>

namespace dl {

// Deletes such leftovers of the sync run's own files in `dataDir` (every
// DataFileKind::RunAtomic file of kDataFiles, and anything in the resume
// records' folder).
// Files of other writers (the crash job, which may run at the same time) are
// left alone. Failures are ignored: the next run tries again.
void RemoveStaleTempFiles(const std::wstring& dataDir);

}  // namespace dl
