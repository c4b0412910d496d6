// Damaged games: every data file missing, empty, cut, replaced by a
// directory; counts far beyond the files; every field at its extremes. Each
// run must end with the file's report and exit code or with sound bulletins,
// never crash or hang, and leave the game's files as they were apart from
// what the program itself writes.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>

#include "e2e/guarded.h"
#include "scoring/values.h"
#include "support/files.h"

namespace {

namespace fs = std::filesystem;
using e2e::Contains;

// Users 1 to 3 rank 1, 2, 3 by experience and sail ships 1 to 3; ship 4
// belongs to corporation 1 and is never sailed, so in BYRANK it is never read.
const std::vector<std::string> BaseGame = {
    "config fallbackDay=366 gameDay=400 sectorCount=4 userCount=3 shipCount=4 planetCount=2 corporations=2",
    ("user 1 name=\"Ann\" active=1 corpNumber=1 alignment=10 experience=300 shipNumber=1 explored=1-3 "
     "bountyAmount=10 numberOfBounties=1 contractAmount=5 bankBalance=100 timesBlownUp=1 creditsOnHand=50"),
    "user 2 name=\"Bob\" active=1 alignment=-5 experience=200 shipNumber=2 explored=4 bankBalance=20.5",
    "user 3 name=\"Cy\" active=1 corpNumber=2 experience=100 shipNumber=3 creditsOnHand=7.5",
    "ship 1 active=1 owner=1 shipType=1 shields=10 fighters=20 holds=5 kills=2",
    "ship 2 active=1 owner=2 shipType=7 shields=5 fighters=5 holds=3",
    "ship 3 active=1 owner=3 shipType=19 fighters=1",
    "ship 4 active=1 owner=-1 shipType=5 fighters=100",
    "planet 1 active=1 owner=1 colonistsInOre=10 fightersOnHand=5 citadelLevel=1 treasuryCredits=1000.5",
    "planet 2 active=1 owner=-2 oreOnHand=3 treasuryCredits=2.5",
    "sector 1 deployedFighters=5 fighterOwner=1 deployedArmidMines=2 mineOwner=-1",
    "sector 2 deployedFighters=3 fighterOwner=2",
    "sector 4 deployedLimpetMines=1 mineOwner=3",
    "log \"~cfirst ~Bline\"",
    "log \"second line\"",
    "log \"~Zthird~\"",
    "message toUser=1 kind=-3 text=\"hello\" timeText=\" 9:15:00 AM\" dateText=\"02/03/01\"",
};

// The record sizes, for cutting files.
struct GameFile {
  const char* name;
  // Size in bytes of one fixed record. Record n starts at n * recordSize, counting from record 0,
  // so user 2 starts at byte 2852.
  std::size_t recordSize;
};
constexpr GameFile Config{"SLCFIG.DAT", 354}, Users{"SLUSER.DAT", 1426}, Ships{"SLSHIP.DAT", 156},
    Messages{"SLSMF.DAT", 186}, Planets{"SLPLAN.DAT", 172}, Corps{"SLCORP.DAT", 110}, Sectors{"SLSECT.DAT", 128},
    DailyLog{"SLOPENG.DAT", 182};
// FileCases makes its missing and directory cases from this list, so a file left out of it gets
// neither.
constexpr GameFile AllFiles[] = {Config, Users, Ships, Messages, Planets, Corps, Sectors, DailyLog};

// What a run is expected to end with. With exit 0, RunCase checks the bulletins and ignores the
// other fields; with any other value it builds the expected report from them.
struct Outcome {
  int exit = 0;           // 0: bulletins are made
  int code = 0;           // error code of the report
  std::string operation;  // its second line, after "This error occurred: "
  std::string reason;     // of a read cut short, beside the DOS text
};

const Outcome Fine{};

// Builds the text after the error code in the report. A code without a branch yields "?", which
// matches no real report, so a case with a new code needs its text added here.
std::string ErrorText(const Outcome& want) {
  switch (want.code) {
    case 2: return "File not found. (No such file or directory)";
    case 5: return "File access denied. (Is a directory)";
    case 100: return "Disk read error. (" + want.reason + ")";
    default: return "?";
  }
}

// For errors with a fixed text; reason stays empty because ErrorText uses it for code 100 alone.
Outcome Report(int exit, int code, const std::string& operation) { return {exit, code, operation, {}}; }
// A read that meets the end of the file. The record number appears in both the operation and the
// reason, and it counts from 0: a user file of exactly two whole records holds records 0 and 1, so
// the failing one is 2.
Outcome ReadFails(const GameFile& f, int exit, unsigned record) {
  return {exit, 100, "READING Record #" + std::to_string(record) + ", GAME/" + f.name,
          "the file is shorter than its records: record #" + std::to_string(record) + " is not whole"};
}

// One damaged game with the outcome expected in each mode. The lines change the description before
// the game is built, the damage changes the finished files, and a case may use either or both.
struct Case {
  std::string name;
  std::vector<std::string> lines;               // replace the base game's lines of the same record
  // May be nullptr when the changed lines do all the work; RunCase tests it before calling.
  std::function<void(const fs::path&)> damage;  // applied to the built game directory
  Outcome byRank, byCalc;
};

// "user 1 ..." -> "user 1"; "config ..." -> "config"; log and message lines
// are appended, never replaced.
std::string RecordKey(const std::string& line) {
  std::size_t a = line.find(' ');
  std::string word = line.substr(0, a);
  if (word == "config") return word;
  // The whole line is the key, so a new log or message line matches nothing in the base game and
  // Description appends it.
  if (word == "log" || word == "message") return line;
  // Cuts at the second blank: for "user 1 fill=FF" the blanks are at 4 and 6, so the key is "user
  // 1". Without a second blank, find gives npos and the whole line is the key.
  return line.substr(0, line.find(' ', a + 1));
}

// Merges a case's lines into the base game. A change replaces the whole line, not single fields,
// so whatever the base line said and the change does not repeat is gone; that is why the cases
// restate active=1, experience and shipNumber.
std::string Description(const Case& c) {
  std::vector<std::string> lines = BaseGame;
  for (const std::string& change : c.lines) {
    bool replaced = false;
    for (std::string& line : lines)
      if (RecordKey(line) == RecordKey(change)) line = change, replaced = true;
    // A record the base game does not describe, such as sector 3, is added at the end.
    if (!replaced) lines.push_back(change);
  }
  std::string text;
  for (const auto& l : lines) text += l + "\n";
  return text;
}

// Despite its name it can also lengthen: resize_file fills the added bytes with zeros, which is
// how the config case of 354 + 100 bytes gets its tail.
void Cut(const fs::path& file, std::size_t bytes) { fs::resize_file(file, bytes); }

// Overwrites bytes in place. The same number of bytes goes out and in, so the file keeps its size
// as long as the range lies inside it; an offset past the end makes replace throw, which the test
// reports as a failed setup.
void Patch(const fs::path& file, std::size_t offset, const std::string& bytes) {
  std::string content = testsupport::ReadFile(file);
  content.replace(offset, bytes.size(), bytes);
  testsupport::WriteFile(file, content);
}

// Two bytes, low byte first, the inverse of WordAt: 400 is 0x0190 and gives 0x90, 0x01. Bits above
// the sixteenth are lost.
std::string Word(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }

std::vector<Case> FileCases() {
  std::vector<Case> cases;
  for (const GameFile& f : AllFiles) {
    const std::string name = f.name;
    const std::string path = "GAME/" + name;
    // Each case damages one file, so the expected report can name that file and its own exit code.
    Outcome missing, directory;
    // The config file differs from the others: exit 99, and "Opening" in mixed case where the rest
    // have "OPENING". The report is compared exactly, so the case matters.
    if (name == "SLCFIG.DAT") {
      missing = Report(99, 2, "Opening " + path);
      directory = Report(99, 5, "Opening " + path);
    } else {
      // The exit code tells which file failed. The last value, 11, belongs to SLOPENG.DAT, and the
      // codes 4 and 11 also pick out below the two files that may be missing.
      const int exit = name == "SLUSER.DAT"   ? 9
                       : name == "SLSHIP.DAT" ? 8
                       : name == "SLSMF.DAT"  ? 4
                       : name == "SLPLAN.DAT" ? 5
                       : name == "SLCORP.DAT" ? 2
                       : name == "SLSECT.DAT" ? 7
                                              : 11;
      // The message file and the daily log are created when missing.
      missing = exit == 4 || exit == 11 ? Fine : Report(exit, 2, "OPENING " + path);
      // Holds for the message file and the daily log as well: a missing one can be created, but a
      // directory in its place cannot be opened as a file.
      directory = Report(exit, 5, "OPENING " + path);
    }
    // The name is captured by value because the function runs long after this loop has ended.
    cases.push_back({name + " missing", {}, [name](const fs::path& g) { fs::remove(g / name); }, missing, missing});
    cases.push_back({name + " a directory",
                     {},
                     [name](const fs::path& g) {
                       fs::remove(g / name);
                       fs::create_directory(g / name);
                       // With an entry inside, a plain remove cannot clear the directory away.
                       testsupport::WriteFile(g / name / "inside", "x");
                     },
                     directory,
                     directory});
  }

  // Cut to `records` whole records and `extra` bytes of the next one.
  struct CutRow {
    GameFile file;
    std::size_t records, extra;
    Outcome byRank, byCalc;
  };
  // The config is read as a single record, so its report gives the record length in place of a
  // record number.
  const Outcome configShort{99, 100, "Reading GAME/SLCFIG.DAT", "the file is shorter than its 354-byte record"};
  // A row fails at the first record that is needed and not whole. Ships {3, 78} is 3 * 156 + 78 =
  // 546 bytes: records 0 to 2 are whole and ship 3 is not, so both modes fail at #3. With {4, 0}
  // just ship 4 is lost, which BYRANK does not read, so only BYCALC fails. An empty file fails at
  // record 1, not 0, since reading starts there.
  const CutRow rows[] = {
      {Config, 0, 0, configShort, configShort},
      {Config, 0, 177, configShort, configShort},
      {Config, 0, 353, configShort, configShort},
      {Config, 1, 100, Fine, Fine},  // trailing bytes are not read
      {Users, 0, 0, ReadFails(Users, 9, 1), ReadFails(Users, 9, 1)},
      {Users, 1, 1, ReadFails(Users, 9, 1), ReadFails(Users, 9, 1)},
      {Users, 2, 0, ReadFails(Users, 9, 2), ReadFails(Users, 9, 2)},
      {Users, 2, 713, ReadFails(Users, 9, 2), ReadFails(Users, 9, 2)},
      {Users, 3, 1425, ReadFails(Users, 9, 3), ReadFails(Users, 9, 3)},
      {Ships, 0, 0, ReadFails(Ships, 8, 1), ReadFails(Ships, 8, 1)},
      {Ships, 3, 0, ReadFails(Ships, 8, 3), ReadFails(Ships, 8, 3)},
      {Ships, 3, 78, ReadFails(Ships, 8, 3), ReadFails(Ships, 8, 3)},
      {Ships, 4, 0, Fine, ReadFails(Ships, 8, 4)},
      {Ships, 4, 155, Fine, ReadFails(Ships, 8, 4)},
      {Planets, 0, 0, Fine, ReadFails(Planets, 5, 1)},
      {Planets, 1, 86, Fine, ReadFails(Planets, 5, 1)},
      {Planets, 2, 0, Fine, ReadFails(Planets, 5, 2)},
      {Planets, 2, 171, Fine, ReadFails(Planets, 5, 2)},
      {Sectors, 0, 0, Fine, ReadFails(Sectors, 7, 1)},
      {Sectors, 2, 64, Fine, ReadFails(Sectors, 7, 2)},
      {Sectors, 4, 0, Fine, ReadFails(Sectors, 7, 4)},
      {Sectors, 4, 127, Fine, ReadFails(Sectors, 7, 4)},
      {Messages, 0, 0, Fine, Fine},
      {Messages, 0, 93, Fine, Fine},
      {Corps, 0, 0, Fine, Fine},
      {Corps, 1, 55, Fine, Fine},
      {DailyLog, 0, 0, Fine, Fine},
      {DailyLog, 1, 91, Fine, Fine},
      {DailyLog, 2, 0, Fine, Fine},
  };
  for (const CutRow& row : rows) {
    // For Users {2, 713} this is 2 * 1426 + 713 = 3565 bytes, half of user 2's record.
    const std::size_t size = row.records * row.file.recordSize + row.extra;
    const std::string name = row.file.name;
    cases.push_back({name + " cut to " + std::to_string(size) + " bytes",
                     {},
                     [name, size](const fs::path& g) { Cut(g / name, size); },
                     row.byRank,
                     row.byCalc});
  }
  return cases;
}

// Counts that disagree with the files. Too large a count must end at the first record past the
// real ones, and a count of zero must still give bulletins.
std::vector<Case> CountCases() {
  // Returns a damage function that patches one count in the finished config, so the data files
  // keep the records they were built with.
  auto count = [](std::size_t offset, unsigned value) {
    return [offset, value](const fs::path& g) { Patch(g / "SLCFIG.DAT", offset, Word(value)); };
  };
  // The base files end at user 3, ship 4, planet 2 and sector 4, so the failing records are 4, 5,
  // 3 and 5. BYRANK fails on the user count alone, because it reaches ships through their users
  // and reads neither planets nor sectors.
  return {
      {"userCount 65535", {}, count(127, 65535), ReadFails(Users, 9, 4), ReadFails(Users, 9, 4)},
      {"shipCount 65535", {}, count(129, 65535), Fine, ReadFails(Ships, 8, 5)},
      {"planetCount 65535", {}, count(133, 65535), Fine, ReadFails(Planets, 5, 3)},
      {"sectorCount 65535", {}, count(124, 65535), Fine, ReadFails(Sectors, 7, 5)},
      {"userCount 0", {}, count(127, 0), Fine, Fine},
      {"shipCount 0", {}, count(129, 0), Fine, Fine},
      {"planetCount 0", {}, count(133, 0), Fine, Fine},
      {"sectorCount 0", {}, count(124, 0), Fine, Fine},
      {"every count 0",
       {"config fallbackDay=366 gameDay=400 sectorCount=0 userCount=0 shipCount=0 planetCount=0"},
       nullptr,
       Fine,
       Fine},
  };
}

// Doubles little-endian, Real48 as exponent byte then five bytes.
const char* const NaN = "000000000000F87F";
// All bits set: an exponent of all ones with a nonzero fraction is a NaN, here with the sign bit
// set too.
const char* const NegativeNaN = "FFFFFFFFFFFFFFFF";
// The last byte is the highest, so this is 7FF0000000000000: exponent all ones, fraction zero.
const char* const Infinity = "000000000000F07F";
const char* const MinusInfinity = "000000000000F0FF";
const char* const Huge = "FFFFFFFFFFFFEF7F";  // the largest double
const char* const Tiny = "0100000000000000";  // the smallest denormal

// Field values at their limits in files of the right length. Nearly all must give bulletins; the
// exceptions are active users whose shipNumber lies beyond the ship file, where the ship read
// fails.
std::vector<Case> FieldCases() {
  // In a line, fill sets the bytes of the record, named fields stand out against it, and @offset=
  // gives raw bytes in hex. The active flag decides much here: a user filled with 0xFF has flag
  // 255, counts as inactive, and its ship 65535 is not read. Add active=1 and the same record
  // fails at ship 65535 in both modes, unless shipNumber=2 is given as well.
  std::vector<Case> cases = {
      {"name length 255", {"user 1 active=1 experience=300 shipNumber=1 @0=FF"}, nullptr, Fine, Fine},
      {"name of 92 characters",
       {"user 1 active=1 experience=300 shipNumber=1 name=\"" + std::string(92, 'N') + "\""},
       nullptr,
       Fine,
       Fine},
      {"ship type 255", {"ship 1 active=1 owner=1 shipType=255"}, nullptr, Fine, Fine},
      {"ship active 255", {"ship 2 active=255 owner=2 shipType=3"}, nullptr, Fine, Fine},
      {"shipNumber past the ship file",
       {"user 2 active=1 experience=200 shipNumber=60000"},
       nullptr,
       ReadFails(Ships, 8, 60000),
       ReadFails(Ships, 8, 60000)},
      {"shipNumber 65535",
       {"user 3 active=1 experience=100 shipNumber=65535"},
       nullptr,
       ReadFails(Ships, 8, 65535),
       ReadFails(Ships, 8, 65535)},
      {"shipNumber 0", {"user 1 active=1 experience=300 shipNumber=0"}, nullptr, Fine, Fine},
      {"corporation 255",
       {"user 1 name=\"Ann\" active=1 corpNumber=255 experience=300 shipNumber=1", "ship 4 active=1 owner=-255",
        "planet 2 active=1 owner=-255 oreOnHand=9", "sector 3 deployedFighters=9 fighterOwner=-255 mineOwner=-255"},
       nullptr,
       Fine,
       Fine},
      {"owners at the ends",
       {"ship 4 active=1 owner=-32768", "planet 2 active=1 owner=32767",
        "sector 3 fighterOwner=-32768 mineOwner=32767"},
       nullptr,
       Fine,
       Fine},
      {"active 2", {"user 2 active=2 experience=200 shipNumber=2"}, nullptr, Fine, Fine},
      {"active 255", {"user 2 active=255 experience=200 shipNumber=65535"}, nullptr, Fine, Fine},
      {"nobody active",
       {"user 1 active=0 shipNumber=1", "user 2 active=2 shipNumber=2", "user 3 active=255 shipNumber=3"},
       nullptr,
       Fine,
       Fine},
      {"longints at the ends",
       {"user 1 active=1 alignment=-2147483648 experience=2147483647 shipNumber=1",
        "user 2 active=1 alignment=2147483647 experience=-2147483648 shipNumber=2",
        "ship 1 active=1 owner=1 shields=2147483647 fighters=2147483647",
        ("planet 1 active=1 owner=1 colonistsInOre=2147483647 colonistsInOrganics=2147483647 "
         "fightersOnHand=-2147483648 oreOnHand=2147483647"),
        "sector 1 deployedFighters=2147483647 fighterOwner=1"},
       nullptr,
       Fine,
       Fine},
      {"words at the ends",
       {"user 1 active=1 experience=300 shipNumber=1 numberOfBounties=65535 numberOfContracts=65535",
        "ship 1 active=1 owner=1 kills=65535 beacons=65535 corbomiteLevel=65535 etherProbes=65535 "
        "mineDisruptors=65535 attachedLimpets=65535",
        "planet 1 active=1 owner=1 shieldLevel=65535 transporterLevel=65535"},
       nullptr,
       Fine,
       Fine},
      {"user all 0xFF", {"user 2 fill=FF"}, nullptr, Fine, Fine},
      {"user all 0xFF but active", {"user 2 fill=FF active=1 shipNumber=2"}, nullptr, Fine, Fine},
      {"user all 0xFF, active, its ship 65535",
       {"user 2 fill=FF active=1"},
       nullptr,
       ReadFails(Ships, 8, 65535),
       ReadFails(Ships, 8, 65535)},
      {"user all zero but active", {"user 2 fill=00 active=1"}, nullptr, Fine, Fine},
      {"ship all 0xFF", {"ship 1 fill=FF"}, nullptr, Fine, Fine},
      {"ship all 0xFF but active", {"ship 1 fill=FF active=1", "ship 4 fill=FF active=1"}, nullptr, Fine, Fine},
      {"ship all zero", {"ship 1 fill=00"}, nullptr, Fine, Fine},
      {"planet all 0xFF", {"planet 1 fill=FF", "planet 2 fill=FF active=1"}, nullptr, Fine, Fine},
      {"planet all 0xFF owned by user 1", {"planet 1 fill=FF active=1 owner=1"}, nullptr, Fine, Fine},
      {"sector all 0xFF", {"sector 1 fill=FF", "sector 2 fill=FF fighterOwner=2 mineOwner=2"}, nullptr, Fine, Fine},
      {"log record all 0xFF", {"log fill=FF"}, nullptr, Fine, Fine},
      {"log length 255 of tildes", {"log fill=7E @0=FF"}, nullptr, Fine, Fine},
      {"log record all zero", {"log fill=00"}, nullptr, Fine, Fine},
      {"message record all 0xFF", {"message fill=FF"}, nullptr, Fine, Fine},
      {"config all 0xFF but the counts",
       {"config fill=FF sectorCount=4 userCount=3 shipCount=4 planetCount=2"},
       nullptr,
       Fine,
       Fine},
      {"gameDay 0 is repaired from fallbackDay -32768", {"config fallbackDay=-32768 gameDay=0"}, nullptr, Fine, Fine},
      {"gameDay 0 with the rest 0xFF",
       {"config fill=FF gameDay=0 sectorCount=4 userCount=3 shipCount=4 planetCount=2"},
       nullptr,
       Fine,
       Fine},
      {"gameDay 32767", {"config fallbackDay=1 gameDay=32767"}, nullptr, Fine, Fine},
      {"gameDay -32768", {"config fallbackDay=1 gameDay=-32768"}, nullptr, Fine, Fine},
      {"gameDay 0 and fallbackDay 0", {"config fallbackDay=0 gameDay=0"}, nullptr, Fine, Fine},
      {"explored bitmap full",
       {"user 1 active=1 experience=300 shipNumber=1 @93=" + std::string(625 * 2, 'F')},
       nullptr,
       Fine,
       Fine},
  };

  // Every real field with every awkward value.
  struct RealField {
    const char* kind;
    // Byte offset of an eight-byte double inside the record, used as the @offset of the case's
    // line.
    int offset;
  } doubles[] = {{"user 1", 1343}, {"user 1", 1353}, {"user 1", 1363}, {"planet 1", 130}};
  const char* const bases[] = {"user 1 active=1 experience=300 shipNumber=1", "planet 1 active=1 owner=1"};
  // Four fields by six values give 24 cases. ValuesText weights the real amounts, so that such
  // values can reach the score instead of being multiplied by zero.
  for (const RealField& f : doubles) {
    // The @ bytes must follow a line for the same record, active and, for the planet, owned by
    // user 1.
    const std::string base = std::string(f.kind) == "user 1" ? bases[0] : bases[1];
    for (const char* v : {NaN, NegativeNaN, Infinity, MinusInfinity, Huge, Tiny}) {
      cases.push_back({std::string(f.kind) + " double at " + std::to_string(f.offset) + " = " + v,
                       {base + " @" + std::to_string(f.offset) + "=" + v},
                       nullptr,
                       Fine,
                       Fine});
    }
  }
  // creditsOnHand is a Real48; exponent 255 is far beyond any 32-bit value.
  for (const char* v : {"FFFFFFFFFF7F", "FFFFFFFFFFFF", "FF0000000000", "FF0000000080", "A0FFFFFFFF7F", "9F0000000000",
                        "010000000000", "00FFFFFFFFFF", "81FFFFFFFFFF"}) {
    // The six bytes at 1420 are the last of the 1426-byte user record.
    cases.push_back(
        {std::string("creditsOnHand Real48 = ") + v, {bases[0] + std::string(" @1420=") + v}, nullptr, Fine, Fine});
  }
  return cases;
}

// Joins the three groups. The test keeps pointers into the result, so the list must not change
// once jobs are made from it.
std::vector<Case> AllCases() {
  std::vector<Case> all;
  for (auto part : {FileCases(), CountCases(), FieldCases()}) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Reads an unsigned 16-bit value, low byte first: FD FF gives 0xFFFD. The casts to uint8_t matter
// where char is signed, since a byte of 0x80 or more would otherwise spread its sign over the high
// byte. The caller must make sure that both bytes exist.
std::uint16_t WordAt(const std::string& bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[offset]) |
                                    static_cast<std::uint8_t>(bytes[offset + 1]) << 8);
}

// The default weights, with the real amounts weighted too.
std::string ValuesText() {
  // Compared as whole lines. Should a default be spelled otherwise or get another weight, it is
  // passed on unchanged and nothing here reports it.
  const std::set<std::string> reals = {"TreasuryCredits=0", "BountyAmount=0", "ContractAmount=0", "BankBalance=0",
                                       "CreditsOnHand=0"};
  std::string text;
  for (const char* line : scoring::DefaultValueLines) {
    std::string l = line;
    // Turns the final 0 into 3, so "BankBalance=0" becomes "BankBalance=3".
    if (reals.count(l)) l.back() = '3';
    text += l + "\r\n";
  }
  return text;
}

// Active users (flag exactly 1) among 1 to userCount, as the game files say.
unsigned ActiveUsers(const e2e::Snapshot& game) {
  const std::string& config = game.at("SLCFIG.DAT");
  const std::string& users = game.at("SLUSER.DAT");
  unsigned active = 0;
  // Starts at 1 because record 0 is no ranked user. The size test below keeps a count beyond the
  // file from reading past its end, and the flag must equal 1, so 2 and 255 do not count.
  for (unsigned n = 1; n <= WordAt(config, 127); ++n)
    if ((n + 1) * 1426 <= users.size() && static_cast<std::uint8_t>(users[n * 1426 + 1405]) == 1) ++active;
  return active;
}

// The appended part of the message file: whole game-over records only.
std::string CheckAppendedMessages(const std::string& appended, unsigned expectedRecords) {
  // Checked before the loop, so that each substr there yields a full record. Three active users
  // mean 12 records, or 2232 bytes; with none expected, the tail must be empty.
  if (appended.size() != expectedRecords * 186u)
    return "appended " + std::to_string(appended.size()) + " bytes, expected " + std::to_string(expectedRecords) +
           " records";
  for (std::size_t at = 0; at < appended.size(); at += 186) {
    const std::string record = appended.substr(at, 186);
    // The records come in groups of four. The first of a group carries 0xFFFD at 163, which is -3
    // as a signed word, and the other three carry 0.
    const bool first = (at / 186) % 4 == 0;
    // Byte 0 is the length of the text, so the text itself starts at byte 1.
    if (record[0] != 79 || record.compare(1, 2, "~c") != 0 || WordAt(record, 163) != (first ? 0xFFFD : 0))
      return "appended record " + std::to_string(at / 186) + " is not a game-over line";
  }
  return "";
}

// What changed in the game directory beyond what the program may write.
std::string CheckGameFiles(const e2e::Snapshot& before, const e2e::Snapshot& after, unsigned messagesAppended) {
  std::string problems;
  // The union of both name lists, so that removed and created files are both seen.
  std::set<std::string> names;
  for (const auto& [n, _] : before) names.insert(n);
  for (const auto& [n, _] : after) names.insert(n);
  for (const std::string& n : names) {
    const bool was = before.count(n) > 0, is = after.count(n) > 0;
    if (was && !is) {
      problems += n + " removed; ";
      continue;
    }
    // A file that is new counts as formerly empty. A created message file may therefore hold
    // nothing but the expected records, and a created daily log that is not empty is reported as
    // changed.
    const std::string old = was ? before.at(n) : "";
    if (!is) continue;
    const std::string& now = after.at(n);
    if (!was && n != "SLSMF.DAT" && n != "SLOPENG.DAT") {
      problems += n + " created; ";
    } else if (n == "SLSMF.DAT") {
      // The old content must still stand at the front, byte for byte; just what follows it is
      // checked as messages.
      if (now.compare(0, old.size(), old) != 0 || now.size() < old.size()) {
        problems += "SLSMF.DAT changed before its end; ";
      } else {
        std::string p = CheckAppendedMessages(now.substr(old.size()), messagesAppended);
        if (!p.empty()) problems += "SLSMF.DAT: " + p + "; ";
      }
    } else if (n == "SLCFIG.DAT" && old.size() >= 354 && WordAt(old, 148) == 0) {
      // When the day at 148 is zero, the program is to copy the word at 61 into it and leave the
      // rest alone. A fallback of -32768 thus puts 00 80 there; a fallback of zero leaves the file
      // as it was.
      std::string repaired = old.substr(0, 354);
      repaired[148] = old[61];
      repaired[149] = old[62];
      if (now != repaired) problems += "SLCFIG.DAT not repaired as expected; ";
    } else if (now != old) {
      problems += n + " changed; ";
    }
  }
  return problems;
}

// Checks the six bulletin and journal files for their form, then counts the ranking lines. It
// gathers all problems, so one run shows them together.
std::string CheckBulletins(const e2e::Sandbox& box, unsigned ranked) {
  std::string problems;
  for (const char* name : {"SLX1BULL.ASC", "SLX1BULL.ANS", "SLX1BULL", "SLX1JRNL.ASC", "SLX1JRNL.ANS", "SLX1JRNL"}) {
    if (!fs::is_regular_file(box / name)) {
      problems += std::string(name) + " missing; ";
      continue;
    }
    const std::string text = testsupport::ReadFile(box / name);
    const bool ansi = std::string(name).ends_with(".ANS");
    std::string p = e2e::LineEndProblem(text, ansi);
    if (!p.empty()) problems += std::string(name) + ": " + p + "; ";
    if (ansi && !text.ends_with("\x1b[0;37;40m")) problems += std::string(name) + " lacks its closing colour; ";
    // Escape sequences belong to the .ANS files; the .ASC files must be plain text.
    if (std::string(name).ends_with(".ASC") && Contains(text, "\x1b")) problems += std::string(name) + " has ESC; ";
  }
  // Tested again because the loop above only notes a missing file and goes on.
  if (fs::is_regular_file(box / "SLX1BULL.ASC")) {
    const std::string text = testsupport::ReadFile(box / "SLX1BULL.ASC");
    const std::string rule = "--- --------------------- -- ------------------------------ -------------------\r\n";
    const std::size_t at = text.find(rule);
    if (at == std::string::npos) {
      problems += "no dash rule; ";
    } else {
      std::size_t lines = 0;
      // Counts the line ends after the dash rule, so whatever follows the table would count as a
      // ranking line too.
      for (std::size_t i = at + rule.size(); i < text.size(); ++i) lines += text[i] == '\n';
      // The table stops at 500 users. With nobody active, no line may follow the rule.
      if (lines != std::min(ranked, 500u))
        problems += std::to_string(lines) + " ranking lines for " + std::to_string(ranked) + " active users; ";
    }
  }
  return problems;
}

// A mode the cases are run in. byCalc selects which of a case's two outcomes applies.
struct Variant {
  const char* name;
  std::vector<std::string> options;
  bool byCalc;
};
// BYCALC also gets a score limit and the sending of messages, so its runs may end the game, with
// exit 1, and write to the message file.
const Variant Variants[] = {
    {"BYRANK", {"/MODE:BYRANK"}, false},
    {"BYCALC", {"/MODE:BYCALC", "/ENDBYSCORE:1", "/SENDMSG"}, true},
};

// Runs one case in one mode; returns what went wrong (empty when all is well).
std::string RunCase(const Case& c, const Variant& v) {
  e2e::Sandbox box;
  e2e::BuildGame(box, Description(c));
  // The order counts: damage needs the built files, and the snapshot must come after it, so that
  // the damage is not taken for the program's doing.
  if (c.damage) c.damage(box / "GAME");
  // Lies beside GAME, not in it, and so stays out of the snapshots.
  testsupport::WriteFile(box / "SLVICTOR.VAL", ValuesText());
  const e2e::Snapshot before = e2e::TakeSnapshot(box / "GAME");

  std::vector<std::string> args = {"/DP:GAME", "/ASCII", "/ANSI", "/PCB", "/JOURNAL", "/DAY:A"};
  args.insert(args.end(), v.options.begin(), v.options.end());
  const e2e::RunResult r = e2e::RunSlvictorGuarded(box, args);
  const Outcome& want = v.byCalc ? c.byCalc : c.byRank;
  std::string problems;
  // Returned at once, since nothing the run left behind can be judged.
  if (e2e::Crashed(r)) return "crashed or hung, exit " + std::to_string(r.exitCode) + "\n" + r.output;

  // Stays 0 unless the run ends the game, and then the message file must gain nothing.
  unsigned messages = 0;
  if (want.exit == 0) {
    const unsigned active = before.count("SLUSER.DAT") && before.count("SLCFIG.DAT") ? ActiveUsers(before) : 0;
    // Exit 1 means that the game was ended, which is accepted in BYCALC alone. Whether a case
    // reaches the score limit is not predicted; the checks below follow the exit code the run
    // gave.
    if (r.exitCode != 0 && !(v.byCalc && r.exitCode == 1)) problems += "exit " + std::to_string(r.exitCode) + "; ";
    // The two escaped bytes are the UTF-8 form of the closing angle quote.
    if (!r.output.ends_with("\xC2\xBB End SL-VICTOR Run...\n")) problems += "no end line; ";
    if (Contains(r.output, "ERROR")) problems += "an error line; ";
    if (fs::exists(box / "PADLOCK.$$$")) problems += "lock left; ";
    if (r.exitCode == 1) {
      // Four records for each active user, the grouping that CheckAppendedMessages expects.
      messages = 4 * active;
      if (!fs::exists(box / "ENDGAME.$$$") || testsupport::ReadFile(box / "ENDGAME.$$$") != "\r\n")
        problems += "bad end marker; ";
    }
    problems += CheckBulletins(box, active);
  } else {
    // For a missing user file the report is "**ERROR** [2] - File not found. (No such file or
    // directory)", then "This error occurred: OPENING GAME/SLUSER.DAT".
    const std::string report = "**ERROR** [" + std::to_string(want.code) + "] - " + ErrorText(want) +
                               "\nThis error occurred: " + want.operation + "\n";
    if (r.exitCode != want.exit) problems += "exit " + std::to_string(r.exitCode) + "; ";
    // At exit 99 the report must be all the output after the start line. Later failures may have
    // progress lines before it, so there just the end is compared.
    if (want.exit == 99 ? e2e::WithoutStartLine(r.output) != report : !r.output.ends_with(report))
      problems += "not the expected report; ";
    // Released at this end too, so the next run meets the fault again.
    if (fs::exists(box / "PADLOCK.$$$")) problems += "lock left; ";
  }
  // Runs after failures too: a run that ends with a report must not have altered the game's files
  // either.
  problems += CheckGameFiles(before, e2e::TakeSnapshot(box / "GAME"), messages);
  // The output is added for the reader of a failed test; a good run still returns an empty string.
  if (!problems.empty()) problems += "\n" + r.output;
  return problems;
}

TEST(DamagedGames, EndWithTheirReportOrWithSoundBulletins) {
  const std::vector<Case> cases = AllCases();
  // Points into cases, which outlives the workers. Each job has its own place for the result, so
  // the workers need no lock.
  struct Job {
    const Case* c;
    const Variant* v;
    std::string problems;
  };
  // Filled completely before a thread starts; growing it later would move the jobs while workers
  // write to them.
  std::vector<Job> jobs;
  for (const Case& c : cases)
    for (const Variant& v : Variants) jobs.push_back({&c, &v, ""});

  // Independent sandboxes: run them side by side.
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> workers;
  // hardware_concurrency may return 0 when the number is unknown; the bounds then give 2 workers,
  // and at most 8 otherwise.
  const unsigned n = std::max(2u, std::min(8u, std::thread::hardware_concurrency()));
  for (unsigned w = 0; w < n; ++w) {
    workers.emplace_back([&] {
      // The atomic increment hands each index to one worker. A worker stops at the first index
      // past the end, so next finishes above the number of jobs.
      for (std::size_t i; (i = next++) < jobs.size();) {
        // An exception leaving a thread would terminate the whole test program, so it becomes the
        // result of its job.
        try {
          jobs[i].problems = RunCase(*jobs[i].c, *jobs[i].v);
        } catch (const std::exception& e) {
          jobs[i].problems = std::string("test setup failed: ") + e.what();
        }
      }
    });
  }
  // All results must be in before they are read. The expectations then run on the main thread, in
  // the order of the cases, and a failure does not stop the rest.
  for (auto& w : workers) w.join();
  for (const Job& j : jobs) EXPECT_EQ(j.problems, "") << j.c->name << " [" << j.v->name << "]";
}

}  // namespace
