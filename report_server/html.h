// Pieces of the operator's page: escaping and the server-drawn day chart.
// Stateless and thread-safe.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "report_server/report_store.h"

namespace dl {

// `text` safe inside HTML text and quoted attribute values: & < > " ' escaped.
std::string HtmlEscape(std::string_view text);

// An inline SVG bar chart of reports per day for `days` (oldest first);
// days missing from `counts` are drawn as 0.
std::string DayChartSvg(const std::vector<std::string>& days, const std::vector<DayCount>& counts);

}  // namespace dl
