// Tables of rows looked up by an enum's value, such as the forms and the
// kinds of bulletin.
#pragma once
#include <array>
#include <cstddef>

namespace util {

// Every row of table stands at the index its key (an enum counted from 0)
// gives, so that a look-up by the value is an index.
template <typename Row, std::size_t N, typename Key>
constexpr bool RowsStandAtTheirIndex(const std::array<Row, N>& table, Key Row::*key) {
  for (std::size_t k = 0; k < N; ++k)
    if (static_cast<std::size_t>(table[k].*key) != k) return false;
  return true;
}

}  // namespace util
