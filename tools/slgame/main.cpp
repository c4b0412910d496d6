// slgame build DESCRIPTION DIR | dump [--all] DIR | generate DIR [options] |
// fields | --help
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>

#include "slgame.h"

namespace {

// 2 is for what the caller typed or described: a bad command, option or description, even one that
// cannot be opened. 1 is for game directories and output that fail.
constexpr int ExitUsage = 2;
constexpr int ExitFiles = 1;

const char* const Usage =
    "usage: slgame build DESCRIPTION DIR\n"
    "       slgame dump [--all] DIR\n"
    "       slgame generate DIR [--users N] [--active N] [--sectors N] [--ships N]\n"
    "                           [--planets N] [--log N] [--seed S]\n"
    "       slgame fields\n"
    "       slgame --help\n"
    "slgame fields lists the fields of every kind of record, with their types and\n"
    "ranges; dump --all prints the fields that are zero too.\n";

// Hands the code back so that a caller can report and leave in one return statement.
int Fail(int code, const std::string& message) {
  std::cerr << "slgame: " << message << "\n";
  return code;
}

// What was written, on standard output: a build that says nothing leaves
// the user to guess whether it did anything, and where.
int Wrote(const std::string& what, const std::string& dir, const slgame::Game& game) {
  // Count is the number of records in the table, including record 0 where numbering starts at 1: a
  // generated game of 100 users shows 101 user records.
  std::cout << "slgame: wrote " << what << " to " << dir << " (8 files: " << game.users.Count() << " user, "
            << game.ships.Count() << " ship, " << game.planets.Count() << " planet, " << game.sectors.Count()
            << " sector, " << game.corporations << " corporation, " << game.logs.Count() << " daily-log and "
            << game.messages.Count() << " message records)\n";
  // The flush brings out a failed write to standard output. The game files are already on disk by
  // then, so exit code 1 does not mean they are absent.
  return std::cout.flush() ? 0 : ExitFiles;
}

// The description is parsed in full before WriteGame runs, so one with an error leaves the
// directory untouched.
int Build(const std::string& descriptionFile, const std::string& dir) {
  // Binary mode hands line ends to the parser as they are in the file.
  std::ifstream in(descriptionFile, std::ios::binary);
  if (!in) return Fail(ExitUsage, "cannot read " + descriptionFile);
  std::ostringstream text;
  // An empty file inserts nothing and sets the fail bit of text, but str() still gives an empty
  // string, which goes to the parser.
  text << in.rdbuf();
  slgame::Game game;
  std::string error;
  if (!slgame::ParseDescription(text.str(), game, error)) return Fail(ExitUsage, descriptionFile + ": " + error);
  if (!slgame::WriteGame(dir, game, error)) return Fail(ExitFiles, error);
  return Wrote("the game of " + descriptionFile, dir, game);
}

int Print(const std::string& out) {
  // Written by length, so a zero byte in the text would not end the output early.
  std::fwrite(out.data(), 1, out.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : ExitFiles;
}

int Dump(const std::string& dir, bool zeroToo) {
  std::error_code ec;
  // The form with an error code does not throw; a path that is missing or cannot be examined
  // counts as no directory.
  if (!std::filesystem::is_directory(dir, ec)) return Fail(ExitFiles, dir + " is not a directory");
  slgame::Game game;
  std::string error;
  if (!slgame::ReadGame(dir, game, error)) return Fail(ExitFiles, error);
  return Print(slgame::PrintDescription(game, zeroToo));
}

// Accepts only plain decimal digits over the whole text: an empty text, "+5", "-1", " 7" and "12x"
// all fail, as does a number too large for 64 bits. On failure value may already have changed, so
// it must not be used.
bool Number(const std::string& text, std::uint64_t high, std::uint64_t& value) {
  const char* end = text.data() + text.size();
  auto r = std::from_chars(text.data(), end, value);
  return !text.empty() && r.ec == std::errc{} && r.ptr == end && value <= high;
}

int Generate(int argc, char** argv) {
  // main calls this only with at least three arguments, so argv[2] exists.
  std::string dir = argv[2];
  if (dir.starts_with("-")) return Fail(ExitUsage, "generate needs its DIR first, before " + dir);
  slgame::GenerateOptions o;
  // Catches an option given twice, and later lets the message about --active say whether the user
  // count was the default: --active 150 alone is refused against 100 users. That check waits for
  // the end of the loop because options may come in any order.
  std::set<std::string> given;
  for (int k = 3; k < argc; k += 2) {
    std::string option = argv[k];
    if (!given.insert(option).second) return Fail(ExitUsage, option + " given twice");
    // Options and values come in pairs, so only the last option can lack its value.
    if (k + 1 >= argc) return Fail(ExitUsage, option + " needs a value");
    std::uint64_t v = 0;
    bool isSeed = option == "--seed";
    // The limit depends on the option: any 64-bit number for the seed, ten million for log lines,
    // 65535 for the rest. These match or stay below the caps in GenerateGame, so no count is
    // reduced there.
    if (!Number(argv[k + 1], isSeed ? UINT64_MAX : (option == "--log" ? 10000000 : 65535), v))
      return Fail(ExitUsage, std::string("bad value for ") + option + ": " + argv[k + 1]);
    if (option == "--users")
      o.users = static_cast<std::uint32_t>(v);
    else if (option == "--active")
      o.active = static_cast<std::int64_t>(v);
    else if (option == "--sectors")
      o.sectors = static_cast<std::uint32_t>(v);
    else if (option == "--ships")
      o.ships = static_cast<std::uint32_t>(v);
    else if (option == "--planets")
      o.planets = static_cast<std::uint32_t>(v);
    else if (option == "--log")
      o.logLines = static_cast<std::uint32_t>(v);
    else if (isSeed)
      o.seed = v;
    else
      return Fail(ExitUsage, "unknown option " + option);
  }
  // Silently generating fewer than asked would mislead a test built on it.
  if (o.active > static_cast<std::int64_t>(o.users))
    return Fail(ExitUsage, "--active " + std::to_string(o.active) + " is more than the " + std::to_string(o.users) +
                               " users" + (given.contains("--users") ? "" : " of the default --users"));
  slgame::Game game;
  slgame::GenerateGame(o, game);
  std::string error;
  if (!slgame::WriteGame(dir, game, error)) return Fail(ExitFiles, error);
  return Wrote("a generated game", dir, game);
}

}  // namespace

int main(int argc, char** argv) {
  // Without arguments the command is empty, matches nothing below and ends at the usage text with
  // code 2.
  std::string command = argc > 1 ? argv[1] : "";
  if ((command == "--help" || command == "-h") && argc == 2) {
    std::cout << Usage;
    return std::cout.flush() ? 0 : ExitFiles;
  }
  if (command == "build" && argc == 4) return Build(argv[2], argv[3]);
  if (command == "dump" && argc == 3) return Dump(argv[2], false);
  // --all is accepted on either side of DIR.
  if (command == "dump" && argc == 4 && std::string(argv[2]) == "--all") return Dump(argv[3], true);
  if (command == "dump" && argc == 4 && std::string(argv[3]) == "--all") return Dump(argv[2], true);
  if (command == "fields" && argc == 2) return Print(slgame::PrintFields());
  if (command == "generate" && argc >= 3) return Generate(argc, argv);
  // A known command with the wrong number of arguments ends here too. The text goes to standard
  // error, while --help prints it to standard output and succeeds.
  std::cerr << Usage;
  return ExitUsage;
}
