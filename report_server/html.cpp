#include "report_server/html.h"

#include <algorithm>
#include <map>

#include "base/format.h"

namespace dl {

std::string HtmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string DayChartSvg(const std::vector<std::string>& days, const std::vector<DayCount>& counts) {
  constexpr int kWidth = 720, kHeight = 180, kLeft = 40, kRight = 24, kBottom = 24, kTop = 12;
  std::map<std::string, int64_t> byDay;
  for (const DayCount& c : counts) byDay[c.day] = c.count;
  int64_t most = 1;
  for (const std::string& day : days) most = std::max(most, byDay[day]);
  const double slot = days.empty() ? 0 : static_cast<double>(kWidth - kLeft - kRight) / days.size();
  const double plot = kHeight - kBottom - kTop;
  std::string svg = FormatNarrow(
      "<svg class=\"grafik\" xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %d %d\""
      " role=\"img\" aria-label=\"Günlük rapor sayısı\">",
      kWidth, kHeight, kWidth, kHeight);
  svg += FormatNarrow("<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" stroke=\"#888\"/>", kLeft, kHeight - kBottom,
                      kWidth, kHeight - kBottom);
  svg += FormatNarrow("<text x=\"%d\" y=\"%d\" font-size=\"11\" text-anchor=\"end\" fill=\"#444\">%lld</text>",
                      kLeft - 4, kTop + 8, static_cast<long long>(most));
  svg += FormatNarrow("<text x=\"%d\" y=\"%d\" font-size=\"11\" text-anchor=\"end\" fill=\"#444\">0</text>",
                      kLeft - 4, kHeight - kBottom);
  for (size_t i = 0; i < days.size(); ++i) {
    const int64_t count = byDay[days[i]];
    const double height = plot * static_cast<double>(count) / static_cast<double>(most);
    const double x = kLeft + i * slot + slot * 0.15;
    svg += FormatNarrow(
        "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"#c0392b\"><title>%s: %lld</title></rect>", x,
        kHeight - kBottom - height, slot * 0.7, height, HtmlEscape(days[i]).c_str(), static_cast<long long>(count));
    // A date under the last bar and every seventh before it: "gg.aa".
    if ((days.size() - 1 - i) % 7 == 0) {
      const std::string& d = days[i];
      const std::string label = d.size() == 10 ? d.substr(8, 2) + "." + d.substr(5, 2) : d;
      svg += FormatNarrow("<text x=\"%.1f\" y=\"%d\" font-size=\"11\" text-anchor=\"middle\" fill=\"#444\">%s</text>",
                          x + slot * 0.35, kHeight - 8, HtmlEscape(label).c_str());
    }
  }
  return svg + "</svg>";
}

}  // namespace dl
