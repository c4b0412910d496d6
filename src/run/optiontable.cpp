/*
 * Holds the one table of options that both the evaluation and the help texts draw on, and the
 * translation between ranking modes and their names. Three lists of rows are joined into the table
 * on its first use, and from then on it does not change, so the lookups can hand out pointers into
 * it. The order of the rows matters: the help pages print in that order, and searches take the
 * first match. Names of modes, files and bulletins are read from their own tables, which keeps the
 * texts in step with what the program uses.
 */
#include "run/optiontable.h"

#include "bulletins/files.h"
#include "run/keephistory.h"
#include "scoring/values.h"

namespace run {

// A mode without a row gets the first row's name, so the result can be put into a text without a
// test.
const char* ModeName(scoring::RankingMode mode) {
  for (const ModeRow& row : ModeTable)
    if (row.mode == mode) return row.name;
  return ModeTable[0].name;
}

// The name must match exactly, capitals included. mode is written only on a match, and the callers
// rely on it: they set a default first and keep it when the name is unknown.
bool ModeOf(const std::string& value, scoring::RankingMode& mode) {
  for (const ModeRow& row : ModeTable) {
    if (value != row.name) continue;
    mode = row.mode;
    return true;
  }
  return false;
}

namespace {

// "BYRANK, BYTITLE, BYCALC" (separator ", ") or "BYRANK (default), BYTITLE
// or BYCALC" (the last separator " or ", the first name marked).
std::string ModeList(const char* last, const char* first) {
  std::string text;
  const std::size_t count = std::size(ModeTable);
  // The first name has no separator before it and carries the mark, the last is preceded by
  // "last", and those between by a comma. The test for the first comes before the test for the
  // last, so a table of one mode would print no separator.
  for (std::size_t k = 0; k < count; ++k)
    text += std::string(k == 0 ? "" : k + 1 == count ? last : ", ") + ModeTable[k].name + (k == 0 ? first : "");
  return text;
}

// The first page of the help screen: where the game is, when and how to
// rank it, and how it ends.
std::vector<OptionRow> FirstPageOptions() {
  // Used for both the help text and its highlight: HelpLines searches the one for the other, and a
  // list that differed would lose its colour.
  const std::string modes = ModeList(", ", "");
  // The named fields must stay in the order in which OptionRow declares them, as C++ demands, and
  // a field left out takes its default. Marking a row as path changes how a value that is too long
  // is treated: it stops the run, where another option's value is cut with a warning.
  return {
      {.name = "DP",
       .path = true,
       .page = 1,
       .shown = "/DP:[path]",
       .help = "Specifies where to find the Star Lanes data files.",
       .usageShown = "/DP:path",
       .usage = "directory of the game's data files (default: here)"},
      {.name = "DAY",
       .page = 1,
       .shown = "/DAY",
       .help = "Specifies which day to run the bulletin generator.",
       .usageShown = "/DAY[:days]",
       .usage = "days to make bulletins: 1-7 (Sunday-Saturday), R at random, A always",
       .formsFollow = true},
      {.name = "JOURNAL",
       .page = 1,
       .shown = "/JOURNAL",
       .help = "Creates bulletins of the Daily Journal.",
       .usageShown = "/JOURNAL",
       .usage = "journal bulletins of the game's daily log too"},
      {.name = "MODE",
       .page = 1,
       .shown = "/MODE:[mode]",
       .help = "Where mode = " + modes + ". See documentation",
       .highlight = modes,
       .helpMore = "for more details.",
       .helpMoreGreen = true,
       .usageShown = "/MODE:mode",
       .usage = ModeList(" or ", " (default)") + " (weights in " + scoring::ValuesFileName + ")"},
      {.name = "ENDBYDATE",
       .page = 1,
       .shown = "/ENDBYDATE:[date]",
       .help = "Causes the game to end after specified date.",
       .usageShown = "/ENDBYDATE:date",
       .usage = "the game is over from this date on"},
      {.name = "ENDBYSCORE",
       .page = 1,
       .shown = "/ENDBYSCORE:[score]",
       .help = "Causes the game to end when a player reaches the",
       .helpMore = "specified score.",
       .usageShown = "/ENDBYSCORE:score",
       .usage = std::string("with ") + ModeName(scoring::RankingMode::byCalc) +
                ", the game is over when a player reaches the score"},
      {.name = "SENDMSG",
       .page = 1,
       .shown = "/SENDMSG",
       .help = "Causes messages to be sent to all players when game ends.",
       .usageShown = "/SENDMSG",
       .usage = "when the game is over, a message to every player"},
  };
}

// The second page: the names and places of the bulletins, the history, and
// the help itself; then the switches the key handling reads.
std::vector<OptionRow> SecondPageOptions() {
  // Taken from the table of bulletin kinds, so the names shown are the defaults themselves. Each
  // is used twice below, under /HISTORY and under the option that changes it.
  const std::string movers = bulletins::KindOf(bulletins::BulletinKind::Movers).baseName,
                    fame = bulletins::KindOf(bulletins::BulletinKind::HallOfFame).baseName;
  // baseNameOf ties a row to its bulletin kind. BaseNameOptionOf finds the option through it, so a
  // new kind with a name of its own needs the field in its row.
  return {
      {.name = "BLTNAME",
       .page = 2,
       .shown = "/BLTNAME:[Filename]",
       .help = "Causes ranking bulletins to be created with this name.",
       .usageShown = "/BLTNAME:name",
       .usage = std::string("base name of the ranking bulletins, upper-cased (") +
                bulletins::KindOf(bulletins::BulletinKind::Ranking).baseName + ")",
       .baseNameOf = bulletins::BulletinKind::Ranking},
      {.name = "JNLNAME",
       .page = 2,
       .shown = "/JNLNAME:[Filename]",
       .help = "Causes journal bulletins to be created with this name.",
       .usageShown = "/JNLNAME:name",
       .usage = std::string("base name of the journal bulletins, upper-cased (") +
                bulletins::KindOf(bulletins::BulletinKind::Journal).baseName + ")",
       .baseNameOf = bulletins::BulletinKind::Journal},
      {.name = "BLTDIR",
       .path = true,
       .page = 2,
       .shown = "/BLTDIR:[Path]",
       .help = "Causes all bulletins to be created in this directory.",
       .usageShown = "/BLTDIR:path",
       .usage = "directory of the bulletins (default: here)"},
      {.name = "JLINES",
       .page = 2,
       .shown = "/JLINES:[Lines]",
       .help = "Causes journal bulletins to not exceed [Lines] lines.",
       .usageShown = "/JLINES:lines",
       .usage = "most lines of a journal bulletin (32767)"},
      {.name = "HISTORY",
       .path = true,
       .page = 2,
       .shown = "/HISTORY[:Filename]",
       .help = std::string("Keeps every run in a history database (") + DefaultHistoryName + "),",
       .helpMore = "with the movers and hall-of-fame bulletins.",
       .usageShown = "/HISTORY[:file]",
       .usage = std::string("keep every run in a history database (") + DefaultHistoryName + "), with the",
       .usageMore = "movers (" + movers + ") and hall of fame (" + fame + ") bulletins"},
      {.name = "MOVNAME",
       .page = 2,
       .shown = "/MOVNAME:[Name]",
       .help = "Causes movers bulletins to be created with this name.",
       .usageShown = "/MOVNAME:name",
       .usage = "base name of the movers bulletins, upper-cased (" + movers + ")",
       .baseNameOf = bulletins::BulletinKind::Movers},
      {.name = "FAMENAME",
       .page = 2,
       .shown = "/FAMENAME:[Name]",
       .help = "Causes hall of fame bulletins to have this name.",
       .usageShown = "/FAMENAME:name",
       .usage = "base name of the hall-of-fame bulletins, upper-cased (" + fame + ")",
       .baseNameOf = bulletins::BulletinKind::HallOfFame},
  };
}

// Some rows are here only so that their names are known. H and HELP print nothing of their own,
// because the row for ? shows all three; without their rows, and those of K and NOIDLE,
// OptionWarnings would call these options unknown.
std::vector<OptionRow> HistoryAndHelpOptions() {
  return {
      {.name = "JSON",
       .page = 2,
       .shown = "/JSON",
       .help = "Also writes the ranking and journal (and history) as JSON.",
       .usageShown = "/JSON",
       .usage = "the ranking and journal (and the history's) as JSON files too"},
      {.name = "?",
       .page = 2,
       .shown = "/?, /H, /HELP",
       .help = "Displays this help screen.",
       .colourAfterBlank = true,
       .usageShown = "/?, /H, /HELP",
       .usage = "the help screen"},
      {.name = "H", .page = 2},
      {.name = "HELP", .page = 2},
      // Read by the key handling from the command line itself.
      {.name = "K", .switchOnly = true},
      {.name = "NOIDLE", .switchOnly = true},
  };
}

// The lists are joined in the order of the help screen, so /JSON and the help options come last on
// the second page.
std::vector<OptionRow> MakeOptionTable() {
  std::vector<OptionRow> table = FirstPageOptions();
  for (std::vector<OptionRow> (*rows)() : {SecondPageOptions, HistoryAndHelpOptions}) {
    // Kept in a variable because begin and end must belong to the same vector; calling rows() for
    // each would give iterators of two different ones.
    const std::vector<OptionRow> more = rows();
    table.insert(table.end(), more.begin(), more.end());
  }
  return table;
}

}  // namespace

// Built at the first call and kept until the program ends, so the reference, and pointers to its
// rows, may be held for the whole run.
const std::vector<OptionRow>& OptionTable() {
  static const std::vector<OptionRow> table = MakeOptionTable();
  return table;
}

// Null for a name without a row, which includes the options that choose a bulletin form. The
// comparison is exact, so the name must come in capitals and without its slash.
const OptionRow* OptionRowOf(const std::string& name) {
  for (const OptionRow& row : OptionTable())
    if (row.name == name) return &row;
  return nullptr;
}

// Four rows carry a kind: ranking, journal, movers and hall of fame, the same four that the
// evaluation asks for. Another kind would get an empty name, which is no option.
std::string BaseNameOptionOf(bulletins::BulletinKind kind) {
  for (const OptionRow& row : OptionTable())
    if (row.baseNameOf == kind) return row.name;
  return "";
}

}  // namespace run
