// slgame: builds, dumps and generates game data directories for tests.
// A game is held as the raw bytes of its files; the description format
// names the record fields and their offsets.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace slgame {

using Bytes = std::vector<std::uint8_t>;

enum class Kind { Config, User, Ship, Planet, Sector, Log, Message };

// The records of one file, back to back.
struct Table {
  std::size_t recordSize = 0;
  Bytes bytes;
  std::size_t Count() const { return bytes.size() / recordSize; }
  std::uint8_t* At(std::size_t n);  // grows the table with zero records
  const std::uint8_t* At(std::size_t n) const { return bytes.data() + n * recordSize; }
};

struct Game {
  Bytes config;
  Table users, ships, planets, sectors, logs, messages;
  std::size_t corporations = 0;
  Game();
};

// Parses a description; on an error returns false with "line N: ...".
bool ParseDescription(const std::string& text, Game& game, std::string& error);
// The canonical description of a game: the fields that are not zero, or
// with zeroToo every field of every record.
std::string PrintDescription(const Game& game, bool zeroToo = false);
// Every field of every kind of record, with its type and range.
std::string PrintFields();

// Every file of the game directory; errors are reported as text.
bool WriteGame(const std::string& dir, const Game& game, std::string& error);
bool ReadGame(const std::string& dir, Game& game, std::string& error);

struct GenerateOptions {
  std::uint32_t users = 100;
  std::int64_t active = -1;  // -1: as many as users, at most 500
  std::uint32_t sectors = 1000;
  std::uint32_t ships = 120;
  std::uint32_t planets = 200;
  std::uint32_t logLines = 300;
  std::uint64_t seed = 1;
};
void GenerateGame(const GenerateOptions& options, Game& game);

}  // namespace slgame
