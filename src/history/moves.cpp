// What the history gives the bulletins that needs no database: the order
// of the movers and the decoding of code page 437.
#include <algorithm>
#include <cstdint>

#include "history/store.h"
#include "platform/screen.h"
#include "scoring/ranktable.h"

namespace history {

void SortMoves(std::vector<HistoryMove>& moves) {
  // Climbers 0, new 1, unchanged 2, fallers 3.
  auto group = [](const HistoryMove& m) {
    if (m.previousRank == 0) return 1;
    return m.previousRank > m.now.rank ? 0 : m.previousRank == m.now.rank ? 2 : 3;
  };
  // In 64 bits: no rank difference overflows.
  auto change = [](const HistoryMove& m) {
    return m.previousRank == 0 ? std::int64_t{0} : std::int64_t{m.previousRank} - m.now.rank;
  };
  std::stable_sort(moves.begin(), moves.end(), [&](const HistoryMove& a, const HistoryMove& b) {
    if (group(a) != group(b)) return group(a) < group(b);
    if (change(a) != change(b)) return change(a) > change(b);
    return a.now.rank < b.now.rank;
  });
}

std::string Cp437AsUtf8(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const auto code = static_cast<std::uint8_t>(ch);
    if (code < 32 || code == 127)
      out += ' ';
    else
      out += platform::Cp437ToUtf8(code);
  }
  return out;
}

namespace {

std::string RankProblem(int rank, const std::string& name, bool mayBeNew = false) {
  if ((rank == 0 && mayBeNew) || (rank >= 1 && rank <= scoring::RankPositions)) return {};
  return "the database is damaged: it holds rank " + std::to_string(rank) + " of " + Cp437AsUtf8(name) +
         ", and a run ranks 1 to " + std::to_string(scoring::RankPositions);
}

std::string ValueProblem(std::int64_t value, const std::string& name) {
  if (value >= INT32_MIN && value <= INT32_MAX) return {};
  return "the database is damaged: it holds the value " + std::to_string(value) + " of " + Cp437AsUtf8(name) +
         ", beyond the 32 bits of a run's values";
}

std::string StandingProblem(const HistoryStanding& p) {
  std::string problem = RankProblem(p.rank, p.name);
  return problem.empty() ? ValueProblem(p.value, p.name) : problem;
}

}  // namespace

std::string OutOfRangeProblem(const HistoryOutcome& outcome) {
  for (const HistoryMove& m : outcome.movers.ranked) {
    if (std::string problem = StandingProblem(m.now); !problem.empty()) return problem;
    if (std::string problem = RankProblem(m.previousRank, m.now.name, true); !problem.empty()) return problem;
  }
  for (const HistoryStanding& p : outcome.movers.left)
    if (std::string problem = StandingProblem(p); !problem.empty()) return problem;
  for (const FinishedGame& g : outcome.hall)
    for (const HistoryStanding& p : g.top)
      if (std::string problem = StandingProblem(p); !problem.empty()) return problem;
  for (const ChartLine& line : outcome.chart.lines)
    for (const std::int64_t value : line.values)
      if (std::string problem = ValueProblem(value, line.name); !problem.empty()) return problem;
  return {};
}

}  // namespace history
