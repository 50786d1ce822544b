#include "crash/session_file.h"

#include "base/text.h"
#include "crash/text_tail.h"
#include "crash/turkish_fold.h"

namespace dl {
namespace {

constexpr std::string_view kCleanExitKey = "temiz_cikis";
constexpr size_t kMaxKeyBytes = 40;

}  // namespace

SessionValues ParseSessionFile(std::string_view text) {
  SessionValues values;
  for (const std::string_view rawLine : TextLines(text)) {
    const std::string line = Trim(rawLine);
    if (line.empty()) continue;
    std::string key;
    std::string value;
    const size_t separator = line.find_first_of(":=");
    if (separator != std::string::npos) {
      key = TurkishFold(Trim(std::string_view(line).substr(0, separator)));
      value = Trim(std::string_view(line).substr(separator + 1));
    } else {
      // A bare mark may carry a date after a space instead of a separator.
      const size_t space = line.find(' ');
      const std::string_view word = std::string_view(line).substr(0, space);
      if (TurkishFold(word) != kCleanExitKey) continue;
      key = kCleanExitKey;
      if (space != std::string::npos) value = Trim(std::string_view(line).substr(space + 1));
    }
    if (key.empty() || key.size() > kMaxKeyBytes) continue;
    values.emplace(std::move(key), std::move(value));
  }
  return values;
}

std::string FindSessionValue(const SessionValues& values, const std::vector<std::string_view>& keys) {
  for (const std::string_view key : keys) {
    const auto found = values.find(std::string(key));
    if (found != values.end() && !found->second.empty()) return found->second;
  }
  return {};
}

bool HasCleanExitMark(std::string_view text) {
  for (const std::string_view line : TextLines(text)) {
    const std::string folded = TurkishFold(Trim(line));
    if (StartsWith(folded, "temiz_cikis") || StartsWith(folded, "temiz cikis")) return true;
  }
  return false;
}

}  // namespace dl
