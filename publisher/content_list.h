// The files of a release's content folder, as the publisher lists them in a
// manifest. Unlike the launcher's walker it skips nothing silently: every name
// the launcher would refuse and every link is a problem the operator must fix.
// Runs on the calling thread; no shared state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dl {

struct ContentFile {
  std::string path;       // normalized relative path, UTF-8 with '/'
  std::wstring fullPath;  // native path below the content folder
  uint64_t size = 0;      // as listed; the hashing pass reads the real length
};

// Fills `files` (emptied first), sorted by the bytes of their paths, and
// appends one Turkish UTF-8 line per problem to `problems`: a name refused by
// ValidateRelativePath (with its reason), a name that would not come back as
// itself (bad encoding, a '\' inside it), a link to a file or folder, a pipe,
// socket or device, a folder that cannot be read. Links are never entered.
// False only when the content folder itself cannot be opened (a line in
// `problems` says why).
bool ListContent(const std::wstring& root, std::vector<ContentFile>& files, std::vector<std::string>& problems);

// A relative path fit for one line of text: control bytes shown as \xNN.
std::string PrintablePath(std::string_view path);

}  // namespace dl
