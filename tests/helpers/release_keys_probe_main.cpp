// Prints how the launcher reads a release key setting, for the test that holds
// the build's check and the program to one verdict:
//
//   release_keys_probe <setting text>
//
// Exit 0 with one "name=key" line per key (key in lower-case hex), or 1 with
// "refused: <reason>".
#include <cstdio>
#include <string>
#include <vector>

#include "base/text.h"
#include "release/release_key.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: release_keys_probe <setting text>\n");
    return 2;
  }
  std::vector<dl::ReleaseKey> keys;
  std::string error;
  if (!dl::ParseReleaseKeyList(argv[1], keys, error)) {
    std::printf("refused: %s\n", error.c_str());
    return 1;
  }
  for (const dl::ReleaseKey& key : keys)
    std::printf("%s=%s\n", key.name.c_str(), dl::LowerHex(key.publicKey.data(), key.publicKey.size()).c_str());
  return 0;
}
