#include "app/theme_program.h"

#include "base/files.h"
#include "base/path_validation.h"
#include "base/paths.h"
#include "base/text.h"
#include "base/unicode.h"

namespace dl {

bool ThemeProgramPath(const std::wstring& root, const std::wstring& run, std::wstring& path) {
  std::string normalized;
  if (!ValidateRelativePath(ToUtf8(run), normalized)) return false;
  if (!EndsWithNoCase(normalized, ".exe")) return false;
  if (CrossesLink(root, normalized)) return false;
  const std::wstring full = JoinPath(root, normalized);
  const FileStat stat = StatFile(full);
  if (!stat.exists || stat.isDirectory || (stat.attributes & kAttributeReparsePoint) != 0) return false;
  path = full;
  return true;
}

}  // namespace dl
