#include "tests/support/file_time.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "base/clock.h"
#include "base/unicode.h"

namespace dl {

bool SetLastWriteTime(const std::wstring& path, uint64_t fileTime) {
  const int64_t sinceEpoch = static_cast<int64_t>(fileTime) - static_cast<int64_t>(kUnixEpochAsFileTime);
  const int64_t perSecond = static_cast<int64_t>(kFileTimeTicksPerSecond);
  int64_t seconds = sinceEpoch / perSecond;
  int64_t ticks = sinceEpoch % perSecond;
  if (ticks < 0) {
    ticks += perSecond;
    --seconds;
  }
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(seconds);
  times[1].tv_nsec = static_cast<long>(ticks * 100);
  return ::utimensat(AT_FDCWD, ToUtf8(path).c_str(), times, 0) == 0;
}

}  // namespace dl
