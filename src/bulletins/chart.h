// The chart of the leaders' values over the game, on the web page of the
// ranking.
#pragma once
#include <string>

#include "history/store.h"

namespace bulletins {

// The chart of the leaders' values as inline SVG: no script and no style
// sheet, a marker shape and a label of its own on every line.
std::string LeadersChartSvg(const history::HistoryChart& chart);

}  // namespace bulletins
