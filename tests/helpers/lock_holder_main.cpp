// Holds a named lock in a process of its own, so tests can see what other
// processes see and what a killed holder leaves behind.
//
//   lock_holder try|wait <name> <ready file> [hold ms]
//
// Takes the lock (TryTake, or Take waiting up to 60 s), writes "1" to the ready
// file when it holds it or "0 <code>" when not, then holds it for `hold ms`
// (120 000 by default, so a test that dies leaves nothing running for long) and
// exits without releasing it. Exit codes: 0 held and done, 2 bad arguments,
// 3 not taken, 4 ready file failed.
#include <chrono>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <thread>
#include <vector>

#include "base/files.h"
#include "base/named_lock.h"
#include "base/process.h"

int main() {
  const std::vector<std::wstring> args = dl::ProcessArguments();
  if (args.size() != 4 && args.size() != 5) return 2;
  const bool wait = args[1] == L"wait";
  if (!wait && args[1] != L"try") return 2;
  const unsigned long holdMs = args.size() == 5 ? std::wcstoul(args[4].c_str(), nullptr, 10) : 120000;

  dl::NamedLock lock;
  uint32_t error = 0;
  const bool held = wait ? lock.Take(args[2], 60000, &error) : lock.TryTake(args[2], &error);
  const std::string ready = held ? "1" : "0 " + std::to_string(error);
  if (!dl::WriteFileAtomic(args[3], ready.data(), ready.size())) return 4;
  if (!held) return 3;
  std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
  // The lock goes with the process, as when a launcher ends without cleaning up.
  std::exit(0);
}
