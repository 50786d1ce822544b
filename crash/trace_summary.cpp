#include "crash/trace_summary.h"

#include <initializer_list>

#include "base/text.h"
#include "crash/text_tail.h"
#include "crash/turkish_fold.h"

namespace dl {
namespace {

bool ContainsAny(const std::string& folded, std::initializer_list<std::string_view> words) {
  for (const std::string_view word : words) {
    if (folded.find(word) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

TraceSummary AnalyzeTrace(std::string_view text) {
  TraceSummary summary;
  for (const std::string_view line : TextLines(text)) {
    const size_t first = line.find('|');
    if (first == std::string_view::npos) continue;
    const size_t second = line.find('|', first + 1);
    if (second == std::string_view::npos) continue;
    const std::string stamp = Trim(line.substr(0, first));
    const std::string category = Trim(line.substr(first + 1, second - first - 1));
    const std::string value = Trim(line.substr(second + 1));
    const std::string folded = TurkishFold(category);

    if (ContainsAny(folded, {"asama", "evre", "faz"})) summary.stage = value;
    if (ContainsAny(folded, {"bolge", "harita", "zone"})) summary.region = value;
    if (ContainsAny(folded, {"konum"})) summary.location = value;
    if (folded == "ui" || ContainsAny(folded, {"tik", "tus", "dugme", "pencere", "eylem", "fare", "klavye"})) {
      summary.actions.push_back(stamp + "  " + category + ": " + value);
    }
  }
  if (summary.actions.size() > kMaxTraceActions) {
    summary.actions.erase(summary.actions.begin(),
                          summary.actions.end() - static_cast<std::ptrdiff_t>(kMaxTraceActions));
  }
  return summary;
}

}  // namespace dl
