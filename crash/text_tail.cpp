#include "crash/text_tail.h"

#include "base/files.h"

namespace dl {

bool ReadTextTail(const std::wstring& path, std::string& out) {
  if (!ReadWholeFile(path, out)) return false;
  if (out.size() > kTextTailBytes) out.erase(0, out.size() - kTextTailBytes);
  if (out.compare(0, 3, "\xEF\xBB\xBF") == 0) out.erase(0, 3);
  return true;
}

std::vector<std::string_view> TextLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    const size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = next;
  }
  return lines;
}

std::string LastLines(std::string_view text, size_t count) {
  const std::vector<std::string_view> lines = TextLines(text);
  const size_t first = lines.size() > count ? lines.size() - count : 0;
  std::string out;
  for (size_t i = first; i < lines.size(); ++i) {
    out.append(lines[i]);
    out.append("\r\n");
  }
  return out;
}

}  // namespace dl
