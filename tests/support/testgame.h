// A small game on disk in a temporary directory that is also the current
// directory, for the tests of the layers that read the game's files.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/datafiles.h"
#include "host/records.h"
#include "platform/screen.h"
#include "scoring/calculate.h"
#include "scoring/ranktable.h"
#include "scoring/values.h"
#include "support/files.h"
#include "support/tempdir.h"

namespace testgame {

template <typename Record, std::size_t Size>
std::string Encoded(const std::vector<Record>& records, void (*encode)(const Record&, std::uint8_t*),
                    bool withRecordZero) {
  std::string bytes;
  if (withRecordZero) bytes.append(Size, '\0');
  for (const Record& r : records) {
    std::uint8_t b[Size] = {};
    encode(r, b);
    bytes.append(reinterpret_cast<const char*>(b), Size);
  }
  return bytes;
}

// Everything the screen model shows, row by row, as code page 437 bytes.
inline std::string ScreenText() {
  std::string text;
  for (int row = 1; row <= platform::ScreenRows; ++row) {
    for (int col = 1; col <= platform::ScreenColumns; ++col) text += static_cast<char>(platform::CellAt(col, row).ch);
    text += '\n';
  }
  return text;
}

// The same, each row without the blanks at its end, and the empty rows
// below the last line left out: the lines as a report wrote them.
inline std::string ScreenLines() {
  std::string text;
  for (int row = 1; row <= platform::ScreenRows; ++row) {
    std::string line;
    for (int col = 1; col <= platform::ScreenColumns; ++col) line += static_cast<char>(platform::CellAt(col, row).ch);
    text += line.erase(line.find_last_not_of(' ') + 1) + '\n';
  }
  return text.erase(text.find_last_not_of('\n') + 1) + '\n';
}

// Records 1.. of each file; counts in Config follow the vectors unless set.
struct Game {
  std::vector<host::UserRecord> users;
  std::vector<host::ShipRecord> ships;
  std::vector<host::PlanetRecord> planets;
  std::vector<host::SectorRecord> sectors;
  std::vector<host::LogRecord> log;
};

class GameTest : public ::testing::Test {
 protected:
  testsupport::TempDir temp{/*makeCurrent=*/true};
  const std::filesystem::path dir = temp.dir;
  bool open = false;
  host::Game game;

  void SetUp() override {
    platform::ScreenStartUpWith(platform::ScreenOutput::None);
    platform::ClearWindow();
    host::SetDataPath(game, dir.string() + "/");
    game.config = host::ConfigRecord{};
  }

  // The files are closed before the directory goes.
  void TearDown() override {
    if (open) {
      EXPECT_FALSE(host::CloseHostFiles(game));
    }
  }

  // Writes the game's files and opens them as a run does.
  void Install(const Game& g) {
    testsupport::WriteFile(dir / "SLUSER.DAT",
                           Encoded<host::UserRecord, host::UserRecordSize>(g.users, host::EncodeUser, true));
    testsupport::WriteFile(dir / "SLSHIP.DAT",
                           Encoded<host::ShipRecord, host::ShipRecordSize>(g.ships, host::EncodeShip, true));
    testsupport::WriteFile(dir / "SLPLAN.DAT",
                           Encoded<host::PlanetRecord, host::PlanetRecordSize>(g.planets, host::EncodePlanet, true));
    testsupport::WriteFile(dir / "SLSECT.DAT",
                           Encoded<host::SectorRecord, host::SectorRecordSize>(g.sectors, host::EncodeSector, true));
    testsupport::WriteFile(dir / "SLOPENG.DAT",
                           Encoded<host::LogRecord, host::LogRecordSize>(g.log, host::EncodeLog, false));
    testsupport::WriteFile(dir / "SLSMF.DAT", "");
    testsupport::WriteFile(dir / "SLCORP.DAT", "");
    game.config.userCount = static_cast<std::uint16_t>(g.users.size());
    game.config.shipCount = static_cast<std::uint16_t>(g.ships.size());
    game.config.planetCount = static_cast<std::uint16_t>(g.planets.size());
    game.config.sectorCount = static_cast<std::uint16_t>(g.sectors.size());
    game.config.gameDay = 397;
    ASSERT_FALSE(host::OpenHostFiles(game));
    open = true;
  }
};

// With the weights of the scoring layer empty (weights), for the tests of that layer and of those above it.
class ScoringGameTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    weights = scoring::WeightLines{};
  }

  void UseDefaultWeights() { weights = scoring::DefaultWeightLines(); }
  scoring::WeightLines weights;  // the run's weights, empty at the start
};

inline host::UserRecord ActiveUser(const std::string& name = "Trader") {
  host::UserRecord u;
  u.name = name;
  u.active = 1;
  return u;
}

}  // namespace testgame
