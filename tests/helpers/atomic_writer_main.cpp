// Replaces one file again and again with WriteFileAtomic, alternating between
// two known contents, so a test can kill it at any moment and look at what is
// left. Prints nothing.
//
//   atomic_writer <target> <writes, 0 = until killed> <ready file>
//
// The ready file is written once before the first write: the test counts its
// kill delays from there, not from a process start that takes wine ~100 ms.
// Exit codes: 0 done, 2 bad arguments, 3 ready file failed, 4 a write failed.
#include <cwchar>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/process.h"
#include "tests/support/atomic_contents.h"

int main() {
  const std::vector<std::wstring> args = dl::ProcessArguments();
  if (args.size() != 4) return 2;
  const std::wstring& target = args[1];
  const unsigned long writes = std::wcstoul(args[2].c_str(), nullptr, 10);
  const std::string contents[2] = {dl::AtomicTestContent('A'), dl::AtomicTestContent('B')};

  const std::string ready = "ready";
  if (!dl::WriteFileAtomic(args[3], ready.data(), ready.size())) return 3;
  for (unsigned long i = 0; writes == 0 || i < writes; ++i) {
    const std::string& content = contents[i % 2];
    if (!dl::WriteFileAtomic(target, content.data(), content.size())) return 4;
  }
  return 0;
}
