#include "bulletins/chart.h"

#include <algorithm>
#include <charconv>

#include "bulletins/forms.h"
#include "bulletins/movers.h"
#include "util/text.h"

namespace bulletins {

namespace {

// The page's own colours: its palette's yellow, light red, light green,
// light magenta and light cyan on its black, text in its light grey.
constexpr const char* LineColours[history::ChartLeaders] = {"#FFFF55", "#FF5555", "#55FF55", "#FF55FF", "#55FFFF"};
constexpr const char* ChartBackground = "#000000";
constexpr const char* ChartInk = "#AAAAAA";
constexpr const char* ChartTitleInk = "#FFFFFF";
// The page's font; a cell of the monospace fonts it names is at most
// 0.62em wide, so a label of n characters takes at most n * CharWidth.
constexpr const char* ChartFont = "'DejaVu Sans Mono','Liberation Mono',Menlo,Consolas,'Courier New',monospace";
constexpr double FontSize = 16, CharWidth = 10;
constexpr std::size_t ValueChars = 14;  // "-2,147,483,648", the widest value

// The chart's text is the page's: a name as the bulletin writes it, a
// value grouped as in its table.
void ChartText(std::string& svg, std::string_view text) { AppendGameName(svg, FormOf(Form::Html), text); }
std::string ChartValue(std::int64_t value) { return util::TrimLeft(StandingValueText(value)); }

std::string Whole(double v) { return std::to_string(static_cast<long long>(v)); }

// A text element at (x, y) with its anchor and colour, without its end.
std::string TextAt(double x, double y, const char* anchor, const char* ink) {
  return "<text x=\"" + Whole(x) + "\" y=\"" + Whole(y) + "\" text-anchor=\"" + anchor + "\" fill=\"" + ink + "\">";
}

// A coordinate as printf's "%.1f" writes it, at a fraction of its cost: a
// chart has hundreds of them.
std::string Tenths(double v) {
  char buf[32];
  const std::to_chars_result written = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 1);
  return {buf, written.ptr};
}

// A marker of its own per line, so the lines are told apart without colour.
std::string Marker(std::size_t line, double x, double y, const char* colour) {
  const std::string fill = std::string("\" fill=\"") + colour + "\"/>";
  switch (line) {
    case 0: return "<circle cx=\"" + Tenths(x) + "\" cy=\"" + Tenths(y) + "\" r=\"3" + fill;
    case 1: return "<rect x=\"" + Tenths(x - 3) + "\" y=\"" + Tenths(y - 3) + "\" width=\"6\" height=\"6" + fill;
    case 2: return "<path d=\"M" + Tenths(x) + " " + Tenths(y - 4) + "l4 7h-8z" + fill;
    case 3: return "<path d=\"M" + Tenths(x) + " " + Tenths(y - 4) + "l4 4l-4 4l-4-4z" + fill;
    default:
      return "<path d=\"M" + Tenths(x - 4) + " " + Tenths(y) + "h8M" + Tenths(x) + " " + Tenths(y - 4) +
             "v8\" stroke=\"" + colour + "\" stroke-width=\"2\"/>";
  }
}

}  // namespace

std::string LeadersChartSvg(const history::HistoryChart& chart) {
  // The values' labels fit left of the plot, the legend below it.
  constexpr double Left = 16 + CharWidth * ValueChars, Top = 40, Width = 520, Height = 220;
  constexpr double LegendTop = Top + Height + 48, LegendRow = 22;
  std::int64_t low = 0, high = 1;
  for (const history::ChartLine& line : chart.lines) {
    for (std::size_t k = 0; k < line.values.size(); ++k) {
      if (!line.present[k]) continue;
      low = std::min(low, line.values[k]);
      high = std::max(high, line.values[k]);
    }
  }
  const std::size_t runs = chart.gameDates.size();
  auto xOf = [&](std::size_t k) {
    return Left + (runs < 2 ? Width / 2 : Width * static_cast<double>(k) / static_cast<double>(runs - 1));
  };
  // In doubles: a difference of two 64-bit values may not fit in 64 bits.
  auto yOf = [&](std::int64_t v) {
    return Top + Height -
           Height * (static_cast<double>(v) - static_cast<double>(low)) /
               (static_cast<double>(high) - static_cast<double>(low));
  };
  std::size_t nameChars = 0;
  for (const history::ChartLine& line : chart.lines) nameChars = std::max(nameChars, util::TrimRight(line.name).size());
  const double svgWidth = std::max(780.0, Left + 24 + CharWidth * static_cast<double>(nameChars) + 8);
  const double svgHeight = LegendTop + LegendRow * static_cast<double>(chart.lines.size());
  const std::string width = Whole(svgWidth), height = Whole(svgHeight);
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width + "\" height=\"" + height +
                    "\" viewBox=\"0 0 " + width + " " + height + "\" style=\"font-family:" + ChartFont +
                    ";font-size:" + Whole(FontSize) + "px\" role=\"img\">";
  svg += "<title>The leaders' values over the game</title>";
  svg += "<rect width=\"" + width + "\" height=\"" + height + "\" fill=\"" + ChartBackground + "\"/>";
  svg += TextAt(svgWidth / 2, 22, "middle", ChartTitleInk) + "The leaders' values over the game</text>";
  svg += "<path d=\"M" + Whole(Left) + " " + Whole(Top) + "V" + Whole(Top + Height) + "H" + Whole(Left + Width) +
         "\" fill=\"none\" stroke=\"" + ChartInk + "\"/>";
  svg += TextAt(Left - 8, Top + 5, "end", ChartInk) + ChartValue(high) + "</text>";
  svg += TextAt(Left - 8, Top + Height + 5, "end", ChartInk) + ChartValue(low) + "</text>";
  if (runs > 0) {
    auto dateLabel = [&](std::size_t k, const char* anchor) {
      svg += TextAt(xOf(k), Top + Height + 22, anchor, ChartInk);
      ChartText(svg, chart.gameDates[k]);
      svg += "</text>";
    };
    dateLabel(0, runs < 2 ? "middle" : "start");
    if (runs > 1) dateLabel(runs - 1, "end");
  }
  for (std::size_t n = 0; n < chart.lines.size(); ++n) {
    const history::ChartLine& line = chart.lines[n];
    const char* colour = LineColours[n % history::ChartLeaders];
    std::string path, markers;
    // One marker at most every few pixels: a line of many runs stays light.
    const std::size_t step = std::max<std::size_t>(1, runs / 40);
    bool drawing = false;
    for (std::size_t k = 0; k < runs; ++k) {
      if (!line.present[k]) {
        drawing = false;
        continue;
      }
      path += drawing ? 'L' : 'M';
      path += Tenths(xOf(k));
      path += ' ';
      path += Tenths(yOf(line.values[k]));
      drawing = true;
      if (k % step == 0 || k + 1 == runs) markers += Marker(n, xOf(k), yOf(line.values[k]), colour);
    }
    svg += "<path d=\"";
    svg += path;
    svg += "\" fill=\"none\" stroke=\"";
    svg += colour;
    svg += "\" stroke-width=\"2\"/>";
    svg += markers;
    // The legend: the line's marker and its leader's name.
    const double y = LegendTop + LegendRow * static_cast<double>(n);
    svg += Marker(n, Left + 8, y - 5, colour);
    svg += TextAt(Left + 24, y, "start", ChartInk);
    ChartText(svg, util::TrimRight(line.name));
    svg += "</text>";
  }
  svg += "</svg>\n";
  return svg;
}

}  // namespace bulletins
