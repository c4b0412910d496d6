// /JSON: the ranking, the journal and (with /HISTORY) the movers and the
// hall of fame as JSON that python3 and jq read, for any text of the game:
// quotes, backslashes, control characters, code page 437's upper half,
// markup and @-codes in names come back as the game has them, decoded.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "support/files.h"

namespace {

namespace fs = std::filesystem;
using e2e::Contains;
using testsupport::ReadFile;

// Names no web page or bot may misread, and each one as python3 reads it
// back (code page 437 decoded, control characters blanked).
constexpr const char* HostileGame = R"(config fallbackDay=366 gameDay=400
user 1 name="Quote\" back\\slash" active=1 experience=900 shipNumber=1
user 2 name="</script><b>&amp;" active=1 experience=800 shipNumber=2
user 3 name="\x01ctrl\x1B[31m\x7F" active=1 experience=700 shipNumber=3
user 4 name="\x80\x9B\xE1\xFE\xFF\xDB" active=1 experience=600 shipNumber=4
user 5 name="@X0F@CLS@ ~Z" active=1 experience=500 shipNumber=5
ship 1 active=1 owner=1 shipType=1
ship 2 active=1 owner=2 shipType=2
ship 3 active=1 owner=3 shipType=3
ship 4 active=1 owner=4 shipType=4
ship 5 active=1 owner=5 shipType=5
log "~cgreen \"quoted\" \x01 \xB0"
log "~Zalarm"
)";

// python3 reads every file, checks the schema, and prints what it found.
constexpr const char* Reader = R"(
import json, sys
names = ['SLX1BULL', 'SLX1JRNL', 'SLX1MOVE', 'SLX1FAME']
files = {n: json.load(open(n + '.JSON', encoding='utf-8')) for n in names}
for n, kind in zip(names, ['ranking', 'journal', 'movers', 'halloffame']):
    f = files[n]
    assert f['schema'] == 'slvictor-' + kind and f['version'] == 2, n
    assert f['runTime'] == '2026-12-25T22:05:07+00:00' and f['gameDay'] == 400, n
    assert f['gameDate'] == '0001-02-04' and f['gameDateText'] == '02/04/01', n
    assert f['stampText'] == '02/04/01 10:05:07 PM', n
r = files['SLX1BULL']
assert r['mode'] == 'BYRANK' and r['gameOver'] is False
for p in r['players']:
    assert set(p) == {'rank', 'userNumber', 'name', 'title', 'corporation', 'shipType', 'value'}, p
    print(p['rank'], p['userNumber'], ascii(p['name']))
for line in files['SLX1JRNL']['lines']:
    assert line['text'] == ''.join(run['text'] for run in line['runs'])
    print(ascii(line['text']), [(x['foreground'], x['background'], x['blink']) for x in line['runs']])
m = files['SLX1MOVE']
print('movers', [(p['standing']['rank'], p['previousRank']) for p in m['players']], len(m['left']))
print('games', len(files['SLX1FAME']['games']))
)";

TEST(Json, HostileNamesRoundTripInEveryFile) {
  e2e::Sandbox box;
  e2e::BuildGame(box, HostileGame);
  auto r = e2e::RunShell(
      box, "TZ=UTC " + e2e::SlvictorCommand({"/DP:GAME", "/DAY:A", "/ASCII", "/JOURNAL", "/JSON", "/HISTORY"}));
  ASSERT_EQ(r.exitCode, 0) << r.output;
  testsupport::WriteFile(box / "read.py", Reader);
  auto read = e2e::RunShell(box, "python3 read.py");
  ASSERT_EQ(read.exitCode, 0) << read.output;
  EXPECT_EQ(read.output,
            "1 1 'Quote\" back\\\\slash'\n"
            "2 2 '</script><b>&amp;'\n"
            "3 3 ' ctrl [31m '\n"
            "4 4 '\\xc7\\xa2\\xdf\\u25a0\\xa0\\u2588'\n"
            "5 5 '@X0F@CLS@ ~Z'\n"
            "'green \"quoted\"   \\u2591' [(2, 0, False)]\n"
            "'\\u2588\\u2588alarm' [(4, 7, True), (7, 4, True)]\n"
            "movers [(1, None), (2, None), (3, None), (4, None), (5, None)] 0\n"
            "games 0\n");
  // jq agrees that every file is one valid JSON document.
  for (const char* name : {"SLX1BULL.JSON", "SLX1JRNL.JSON", "SLX1MOVE.JSON", "SLX1FAME.JSON"}) {
    auto jq = e2e::RunShell(box, std::string("jq -e .version ") + name);
    EXPECT_EQ(jq.exitCode, 0) << name << jq.output;
    EXPECT_EQ(jq.output, "2\n") << name;
  }
}

// The same names in the history's bulletins: escaped and defused as in the
// ranking, so no name makes markup, a macro or a Ctrl-A code.
TEST(Json, HostileNamesInTheHistoryBulletinsAreTheRankingsOwn) {
  e2e::Sandbox box;
  e2e::BuildGame(box, HostileGame);
  for (const char* form : {"/PCB", "/CTRLA", "/HTML"}) {
    auto r = e2e::RunSlvictor(box, {"/DP:GAME", "/DAY:A", form, "/HISTORY"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
  }
  for (const char* name : {"SLX1MOVE", "SLX1FAME"}) {
    const std::string pcb = ReadFile(box / name);
    if (std::string(name) == "SLX1MOVE") {
      EXPECT_TRUE(Contains(pcb, " X0F CLS@ ~Z")) << pcb;
    }
    EXPECT_FALSE(Contains(pcb, "@CLS@ ~Z")) << name;
  }
  const std::string ctrlA = ReadFile(box / "SLX1MOVE.MSG");
  // The name's Ctrl-A and escape are blanks, as in every form.
  EXPECT_TRUE(Contains(ctrlA, " ctrl [31m")) << ctrlA;
  EXPECT_FALSE(Contains(ctrlA, "\x1B")) << ctrlA;
  const std::string page = ReadFile(box / "SLX1MOVE.HTM");
  EXPECT_FALSE(Contains(page, "</script>"));
  EXPECT_TRUE(Contains(page, "&lt;/script&gt;&lt;b&gt;&amp;amp;"));
  auto tidy = e2e::RunShell(box, "tidy -q -e SLX1MOVE.HTM && tidy -q -e SLX1BULL.HTM");
  EXPECT_EQ(tidy.exitCode, 0) << tidy.output;
}

// The run's time in the JSON files and the history is the local clock with
// the zone's offset at that moment: UTC, New York in winter and in summer.
TEST(Json, RunTimesCarryTheZonesOffset) {
  struct Case {
    const char* zone;
    const char* date;
    const char* runTime;
  } cases[] = {{"UTC", "2026-12-25 22:05:07", "2026-12-25T22:05:07+00:00"},
               {"America/New_York", "2026-12-25 22:05:07", "2026-12-25T22:05:07-05:00"},
               {"America/New_York", "2026-07-03 21:00:00", "2026-07-03T21:00:00-04:00"}};
  e2e::Sandbox box;
  e2e::BuildGame(box, HostileGame);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    auto r =
        e2e::RunShell(box, std::string("TZ=") + c.zone + " " +
                               e2e::SlvictorCommand({"/DP:GAME", "/DAY:A", "/ASCII", "/JSON", "/HISTORY"}, c.date));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    for (const char* name : {"SLX1BULL.JSON", "SLX1MOVE.JSON", "SLX1FAME.JSON"}) {
      auto jq = e2e::RunShell(box, std::string("jq -r .runTime ") + name);
      EXPECT_EQ(jq.output, std::string(c.runTime) + "\n") << c.zone << " " << name;
    }
    auto db = e2e::RunShell(box, "sqlite3 SLHIST.DB 'SELECT run_time FROM runs ORDER BY id DESC LIMIT 1'");
    EXPECT_EQ(db.output, std::string(c.runTime) + "\n") << c.zone;
  }
  // The movers' previous run is the one before, as it was recorded.
  auto jq = e2e::RunShell(box, "jq -c .previousRun SLX1MOVE.JSON");
  EXPECT_EQ(jq.output,
            "{\"runTime\":\"2026-12-25T22:05:07-05:00\",\"gameDay\":400,\"gameDate\":\"0001-02-04\","
            "\"gameDateText\":\"02/04/01\"}\n");
}

// The schemas take what the files hold and nothing else: every sandbox's
// JSON files are validated at its end, and here each fault of a file is
// seen by the validator.
TEST(Json, TheSchemasRefuseWhatTheFilesMustNotHold) {
  if (e2e::RunShell(e2e::Sandbox{}, "python3 -c 'import jsonschema'").exitCode != 0) {
    if (std::getenv("CI") != nullptr && std::string(std::getenv("CI")) == "true")
      FAIL() << "python3-jsonschema missing";
    GTEST_SKIP() << "python3-jsonschema not installed";
  }
  e2e::Sandbox box;
  e2e::BuildGame(box, HostileGame);
  auto r = e2e::RunShell(box, "TZ=UTC " + e2e::SlvictorCommand({"/DP:GAME", "/DAY:A", "/ASCII", "/JSON"}));
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const std::string ranking = ReadFile(box / "SLX1BULL.JSON");
  struct Case {
    const char *fault, *from, *to;
  } cases[] = {
      {"an older version", "\"version\":2", "\"version\":1"},
      {"a time without its offset", "\"runTime\":\"2026-12-25T22:05:07+00:00\"", "\"runTime\":\"2026-12-25 22:05:07\""},
      {"a date as the bulletins show it", "\"gameDate\":\"0001-02-04\"", "\"gameDate\":\"02/04/01\""},
      {"a field of its own", "\"gameOver\":false", "\"gameOver\":false,\"extra\":1"},
      {"a control character", "\"name\":\"Quote", "\"name\":\"\\u0001Quote"},
      {"a standing without its record", "\"userNumber\":1,", ""},
  };
  testsupport::TempDir dir;
  testsupport::WriteFile(dir / "SLX1BULL.JSON", ranking);
  EXPECT_EQ(e2e::InvalidJsonFiles(dir.dir), "") << "as the run made it";
  for (const Case& c : cases) {
    std::string faulty = ranking;
    const std::size_t at = faulty.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.fault;
    faulty.replace(at, std::string(c.from).size(), c.to);
    testsupport::WriteFile(dir / "SLX1BULL.JSON", faulty);
    EXPECT_NE(e2e::InvalidJsonFiles(dir.dir), "") << c.fault;
  }
  fs::remove(dir / "SLX1BULL.JSON");
}

TEST(Json, WithoutHistoryOnlyTheRankingAndTheJournal) {
  e2e::Sandbox box;
  e2e::BuildGame(box, HostileGame);
  auto r = e2e::RunSlvictor(box, {"/DP:GAME", "/DAY:A", "/ANSI", "/JSON"});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(fs::exists(box / "SLX1BULL.JSON"));
  EXPECT_FALSE(fs::exists(box / "SLX1JRNL.JSON")) << "no journal asked for";
  EXPECT_FALSE(fs::exists(box / "SLX1MOVE.JSON"));
  EXPECT_FALSE(fs::exists(box / "SLHIST.DB"));
  EXPECT_TRUE(Contains(r.output, "Made 1 bulletin (ANSI) and 1 JSON file: ")) << r.output;
}

// The run's summary names the board of the @-code form and counts the
// JSON files apart from the bulletins, which callers are shown.
TEST(Json, TheSummaryCountsTheJsonFilesApartFromTheBulletins) {
  struct Case {
    std::vector<std::string> options;
    bool jsonFails;
    int exit;
    std::string summary;
  } cases[] = {
      {{"/ASCII", "/PCB", "/JSON"},
       false,
       0,
       "Made 2 bulletins (ASCII, PCBoard) and 1 JSON file: 5 players ranked BYRANK..."},
      {{"/WC", "/JOURNAL", "/JSON", "/HISTORY"},
       false,
       0,
       "Made 4 bulletins (WildCat) and 4 JSON files: 5 players ranked BYRANK..."},
      {{"/ANSI", "/JSON"}, true, 73, "Made 1 bulletin (ANSI) and 0 of 1 JSON file: 5 players ranked BYRANK..."},
  };
  for (const Case& c : cases) {
    e2e::Sandbox box;
    e2e::BuildGame(box, HostileGame);
    if (c.jsonFails) fs::create_directory(box / "SLX1BULL.JSON");
    std::vector<std::string> args = {"/DP:GAME", "/DAY:A"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    auto r = e2e::RunSlvictor(box, args);
    EXPECT_EQ(r.exitCode, c.exit) << r.output;
    EXPECT_TRUE(Contains(r.output, "\xC2\xBB " + c.summary)) << r.output;
  }
}

}  // namespace
