// What the history gives the bulletins that needs no database: the order
// of the movers and the decoding of code page 437.
#include <algorithm>

#include "history/store.h"
#include "platform/screen.h"

void SortMoves(std::vector<HistoryMove>& moves) {
  // Climbers 0, new 1, unchanged 2, fallers 3.
  auto group = [](const HistoryMove& m) {
    if (m.previousRank == 0) return 1;
    return m.previousRank > m.now.rank ? 0 : m.previousRank == m.now.rank ? 2 : 3;
  };
  auto change = [](const HistoryMove& m) { return m.previousRank == 0 ? 0 : m.previousRank - m.now.rank; };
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
