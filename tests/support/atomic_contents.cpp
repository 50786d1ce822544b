/*
 * Builds each test content: a size chosen by tag, bytes from the top eight bits of an index hash
 * salted by the tag, then a trailer naming the tag.
 */
#include "tests/support/atomic_contents.h"

#include <cstdint>

namespace dl {

std::string AtomicTestContent(char tag) {
  const size_t mib = 1024 * 1024;
  // Any tag but 'A' or 'B', such as 'O', gets 2 MiB + 3 bytes.
  const size_t size = tag == 'A' ? 3 * mib + 17 : tag == 'B' ? 4 * mib + 5 : 2 * mib + 3;
  std::string content(size, '\0');
  const uint32_t salt = static_cast<unsigned char>(tag) * 2654435761u;
  for (size_t i = 0; i < size; ++i)
    content[i] = static_cast<char>((static_cast<uint32_t>(i) * 2246822519u + salt) >> 24);
  content += "\n-- content ";
  content += tag;
  content += " complete --\n";
  return content;
}

}  // namespace dl
