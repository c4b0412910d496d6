// /JSON: the ranking, the journal and (with /HISTORY) the movers and the
// hall of fame as JSON that python3 and jq read, for any text of the game:
// quotes, backslashes, control characters, code page 437's upper half,
// markup and @-codes in names come back as the game has them, decoded.
#include <gtest/gtest.h>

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
// back (code page 437 decoded, controls as they are).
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
    assert files[n]['schema'] == 'slvictor-' + kind and files[n]['version'] == 1, n
r = files['SLX1BULL']
assert r['mode'] == 'BYRANK' and r['gameDay'] == 400 and r['gameOver'] is False
for p in r['players']:
    assert set(p) == {'rank', 'name', 'title', 'corporation', 'shipType', 'value'}, p
    print(p['rank'], ascii(p['name']))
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
  auto r = e2e::RunSlvictor(box, {"/DP:GAME", "/DAY:A", "/ASCII", "/JOURNAL", "/JSON", "/HISTORY"});
  ASSERT_EQ(r.exitCode, 0) << r.output;
  testsupport::WriteFile(box / "read.py", Reader);
  auto read = e2e::RunShell(box, "python3 read.py");
  ASSERT_EQ(read.exitCode, 0) << read.output;
  EXPECT_EQ(read.output,
            "1 'Quote\" back\\\\slash'\n"
            "2 '</script><b>&amp;'\n"
            "3 '\\x01ctrl\\x1b[31m\\u2302'\n"
            "4 '\\xc7\\xa2\\xdf\\u25a0\\xa0\\u2588'\n"
            "5 '@X0F@CLS@ ~Z'\n"
            "'green \"quoted\" \\x01 \\u2591' [(2, 0, False)]\n"
            "'\\u2588\\u2588alarm' [(4, 7, True), (7, 4, True)]\n"
            "movers [(1, None), (2, None), (3, None), (4, None), (5, None)] 0\n"
            "games 0\n");
  // jq agrees that every file is one valid JSON document.
  for (const char* name : {"SLX1BULL.JSON", "SLX1JRNL.JSON", "SLX1MOVE.JSON", "SLX1FAME.JSON"}) {
    auto jq = e2e::RunShell(box, std::string("jq -e .version ") + name);
    EXPECT_EQ(jq.exitCode, 0) << name << jq.output;
    EXPECT_EQ(jq.output, "1\n") << name;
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
