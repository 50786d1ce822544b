#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "app/launcher.h"

namespace {

constexpr uintptr_t kHugePage = 2u << 20;
constexpr uintptr_t kPage = 4096;
constexpr size_t kHeapReserve = 32u << 20;

// A first touch of a memory page is a fault, and on virtual machines a fault
// costs tens of microseconds: a re-check of a release of many files, which
// holds its manifest and hash cache (some ten megabytes) for a moment, spent
// more time in faults than in looking at the files. The heap is therefore
// grown once at start by a reserve that costs nothing until used, and the
// system is asked to back it with 2 MiB pages, one fault each. Large blocks
// stay in the heap too, so a freed buffer's pages serve the next one instead
// of new faults, and every thread allocates there (one arena): the few worker
// threads allocate little, and an arena of their own would fault anew.
// Where malloc is not glibc's (the sanitizers), nothing changes and this
// returns false.
bool PrepareHeap() {
  if (mallopt(M_MMAP_THRESHOLD, static_cast<int>(kHeapReserve)) == 0) return false;
  mallopt(M_TOP_PAD, static_cast<int>(kHeapReserve));
  mallopt(M_ARENA_MAX, 1);
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * kHeapReserve));
  const uintptr_t before = reinterpret_cast<uintptr_t>(sbrk(0));
  if (before == static_cast<uintptr_t>(-1)) return true;
  // The heap goes on from one page below a 2 MiB boundary: the stretch below
  // would otherwise take the first allocations in small pages, up to 512
  // faults, and then pay its own large page beside them. malloc takes the
  // skipped stretch as another program's and never touches it. The page kept
  // below the boundary takes malloc's first bookkeeping, written before the
  // advice below exists: a small page above the boundary would keep the
  // whole first 2 MiB in small pages.
  const uintptr_t start = (before + kPage + kHugePage - 1) & ~(kHugePage - 1);
  if (sbrk(static_cast<intptr_t>(start - kPage - before)) == reinterpret_cast<void*>(-1)) return true;
  // Through a volatile pointer: the compiler may otherwise drop the pair.
  void* volatile block = malloc(kHugePage);
  free(block);
  const uintptr_t after = reinterpret_cast<uintptr_t>(sbrk(0));
  if (after <= start) return true;
  madvise(reinterpret_cast<void*>(start), (after - start) & ~(kHugePage - 1), MADV_HUGEPAGE);
  return true;
}

}  // namespace

int main() {
  const bool glibcHeap = PrepareHeap();
  const int code = dl::RunLauncher();
  // The run has closed its files and joined its threads. What a normal exit
  // adds is the libraries' clean-up (OpenSSL, GnuTLS, ...): it frees memory
  // the system takes back anyway and first faults in code nothing else ran,
  // raising the run's peak memory at its very end. Under the sanitizers the
  // normal exit stays: their reports come from it.
  if (!glibcHeap) return code;
  std::fflush(nullptr);
  _exit(code);
}
