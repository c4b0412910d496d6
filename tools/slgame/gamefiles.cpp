#include <filesystem>
#include <fstream>

#include "host/records.h"
#include "platform/files.h"
#include "slgame.h"

namespace slgame {

namespace {

namespace fs = std::filesystem;

bool WriteFile(const fs::path& path, const Bytes& bytes, std::string& error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    error = "cannot write " + path.string();
    return false;
  }
  return true;
}

// A missing file reads as empty.
bool ReadFile(const fs::path& path, Bytes& bytes, std::string& error) {
  bytes.clear();
  std::error_code ec;
  if (!fs::exists(path, ec)) return true;
  std::ifstream in(path, std::ios::binary);
  if (!in || fs::is_directory(path, ec)) {
    error = "cannot read " + path.string();
    return false;
  }
  bytes.assign(std::istreambuf_iterator<char>(in), {});
  return true;
}

// Whole records only: a partial record at the end is left out.
void WholeRecords(Table& table) { table.bytes.resize(table.Count() * table.recordSize); }

}  // namespace

bool WriteGame(const std::string& dir, const Game& game, std::string& error) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    error = "cannot create " + dir + ": " + ec.message();
    return false;
  }
  fs::path d(dir);
  return WriteFile(d / "SLCFIG.DAT", game.config, error) && WriteFile(d / "SLUSER.DAT", game.users.bytes, error) &&
         WriteFile(d / "SLSHIP.DAT", game.ships.bytes, error) &&
         WriteFile(d / "SLSMF.DAT", game.messages.bytes, error) &&
         WriteFile(d / "SLPLAN.DAT", game.planets.bytes, error) &&
         WriteFile(d / "SLCORP.DAT", Bytes(game.corporations * host::CorpRecordSize, 0), error) &&
         WriteFile(d / "SLSECT.DAT", game.sectors.bytes, error) && WriteFile(d / "SLOPENG.DAT", game.logs.bytes, error);
}

bool ReadGame(const std::string& dir, Game& game, std::string& error) {
  game = Game{};
  // The names in any case, as slvictor finds them.
  auto file = [&](const char* name) { return fs::path(platform::ResolveDosName(dir + "/" + name)); };
  std::error_code ec;
  if (!fs::exists(file("SLCFIG.DAT"), ec)) {
    error = dir + " holds no game: it has no SLCFIG.DAT";
    return false;
  }
  Bytes corporations;
  bool ok =
      ReadFile(file("SLCFIG.DAT"), game.config, error) && ReadFile(file("SLUSER.DAT"), game.users.bytes, error) &&
      ReadFile(file("SLSHIP.DAT"), game.ships.bytes, error) &&
      ReadFile(file("SLSMF.DAT"), game.messages.bytes, error) &&
      ReadFile(file("SLPLAN.DAT"), game.planets.bytes, error) && ReadFile(file("SLCORP.DAT"), corporations, error) &&
      ReadFile(file("SLSECT.DAT"), game.sectors.bytes, error) && ReadFile(file("SLOPENG.DAT"), game.logs.bytes, error);
  if (!ok) return false;
  game.config.resize(host::ConfigRecordSize, 0);
  game.corporations = corporations.size() / host::CorpRecordSize;
  for (Table* t : {&game.users, &game.ships, &game.planets, &game.sectors, &game.logs, &game.messages})
    WholeRecords(*t);
  return true;
}

}  // namespace slgame
