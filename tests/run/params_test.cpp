#include <gtest/gtest.h>

#include <vector>

#include "run/optiontable.h"
#include "run/settings.h"

using namespace run;

namespace {

ParamTable Load(std::vector<const char*> args) {
  args.insert(args.begin(), "slvictor");
  return LoadParams(CommandLineOf(static_cast<int>(args.size()), args.data()));
}

TEST(InputSwitches, NeedTheirPrefix) {
  struct Case {
    std::vector<const char*> args;
    bool idleAllowed, enhancedKeyboard;
  };
  const Case cases[] = {
      {{}, true, true},
      {{"/noidle", "-k"}, false, false},
      {{"-NOIDLE"}, false, true},
      {{"NOIDLE", "K", "/KK", "/NOIDLEX", "", "-", "/ASCII"}, true, true},
  };
  for (const Case& c : cases) {
    std::vector<const char*> args = c.args;
    args.insert(args.begin(), "SLVICTOR");
    const console::InputSwitches switches = InputSwitchesOf(CommandLineOf(static_cast<int>(args.size()), args.data()));
    EXPECT_EQ(switches.idleAllowed, c.idleAllowed) << c.args.size();
    EXPECT_EQ(switches.enhancedKeyboard, c.enhancedKeyboard) << c.args.size();
  }
  EXPECT_TRUE(InputSwitchesOf(CommandLineOf(0, nullptr)).idleAllowed);
}

TEST(SplitParam, NamesAndValues) {
  struct Case {
    const char* argument;
    const char* name;
    const char* value;
  } cases[] = {
      {"/dp:c:\\game\\", "DP", "C:\\GAME\\"},
      {"-DP:C:\\GAME\\", "DP", "C:\\GAME\\"},
      {"DP:C:\\GAME", "DP", "C:\\GAME"},
      {"/ascii:yes", "ASCII", "YES"},
      {"//X", "/X", ""},
      {" /ASCII", " /ASCII", ""},
      {"", "", ""},
      {"/day:r", "DAY", "R"},
      {"/\xE4x:\xE4", "\xE4X", "\xE4"},  // only a to z are upper-cased
  };
  for (const auto& c : cases) {
    ParamEntry row = SplitParam(c.argument);
    EXPECT_EQ(row.name, c.name) << c.argument;
    EXPECT_EQ(row.value, c.value) << c.argument;
  }
}

TEST(SplitParam, CutsNameAndValueToFortyBeforeThePrefixGoes) {
  ParamEntry row = SplitParam("/" + std::string(50, 'n') + ":" + std::string(50, 'v'));
  EXPECT_EQ(row.name, std::string(39, 'N'));
  EXPECT_EQ(row.value, std::string(40, 'V'));
}

TEST(ParamTable, LookupsFindTheFirstRow) {
  const ParamTable params =
      Load({"/MODE:BYCALC", "-mode:BYRANK", "/JLINES:$FFFFFFFF", "/X: 12", "/Y:12 ", "/Z:-2147483648"});
  EXPECT_TRUE(ParamExists(params, "mode"));
  EXPECT_EQ(ParamIndex(params, "MODE"), 1);
  EXPECT_EQ(ParamValue(params, "MODE"), "BYCALC");
  EXPECT_EQ(ParamValue(params, "ABSENT"), "");
  EXPECT_EQ(ParamNumber(params, "JLINES"), -1);
  EXPECT_EQ(ParamNumber(params, "X"), 12);  // leading blanks skipped
  EXPECT_EQ(ParamNumber(params, "Y"), 0);   // a trailing blank is not a number
  EXPECT_EQ(ParamNumber(params, "Z"), INT32_MIN);
}

TEST(ParamNumber, Table) {
  struct Case {
    const char* value;
    std::int32_t number;
  } cases[] = {{"100", 100},
               {"+7", 7},
               {"-5", -5},
               {"2147483647", 2147483647},
               {"2147483648", 0},
               {"-2147483649", 0},
               {"$1F", 31},
               {"-$10", -16},
               {"$", 0},
               {"-", 0},
               {"ALL", 0},
               {"1 2", 0},
               {"$123456789", 0},
               {"99999999999999999999", 0},
               {"", 0}};
  for (const auto& c : cases) {
    const ParamTable params = Load({(std::string("/N:") + c.value).c_str()});
    EXPECT_EQ(ParamNumber(params, "N"), c.number) << c.value;
  }
}

TEST(ParamTable, OnlyTwentyArgumentsAreKept) {
  std::vector<std::string> texts;
  for (int k = 1; k <= 1000; ++k) texts.push_back("/A" + std::to_string(k));
  std::vector<const char*> args;
  args.reserve(texts.size());
  for (auto& t : texts) args.push_back(t.c_str());
  const ParamTable params = Load(args);
  EXPECT_TRUE(ParamExists(params, "A20"));
  EXPECT_FALSE(ParamExists(params, "A21"));
  EXPECT_EQ(params.source.argumentCount, 1000);
}

}  // namespace

// Each kind of bulletin has its files named by one option, and the
// collision check and the reports name that option.
TEST(OptionTable, EveryKindOfBulletinIsNamedByOneOption) {
  for (const bulletins::BulletinKindRow& kind : bulletins::BulletinKindTable) {
    int rows = 0;
    for (const OptionRow& row : OptionTable()) rows += row.baseNameOf == kind.kind ? 1 : 0;
    EXPECT_EQ(rows, 1) << kind.noun;
  }
  EXPECT_EQ(BaseNameOptionOf(bulletins::BulletinKind::Ranking), "BLTNAME");
  EXPECT_EQ(BaseNameOptionOf(bulletins::BulletinKind::HallOfFame), "FAMENAME");
}
