#include "tests/support/test_host.h"

namespace dl {

bool RunningUnderWine() { return false; }

}  // namespace dl
