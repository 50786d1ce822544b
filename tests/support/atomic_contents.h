// For the crash-safety test of WriteFileAtomic and its writer program: the
// contents the target may hold. Each is a few MiB of a pattern particular to
// its tag, followed by a trailer that names it, and the sizes differ, so a mix
// of two contents or a cut-off copy never equals any of them.
#pragma once

#include <string>

namespace dl {

// 'O' the original the test starts with; 'A' and 'B' the two the writer
// alternates between, A first.
std::string AtomicTestContent(char tag);

}  // namespace dl
