// The options the program reads besides the forms' own (whose rows in
// FormTable give theirs): one row per option says how it is read and how
// the help screen and --help show it. The known options, the paths among
// them, both help texts and the man page's option list (which a test checks)
// follow the table; nothing else lists the options.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "bulletins/files.h"
#include "scoring/ranktable.h"

namespace run {

// The ranking modes by the names /MODE takes and the run shows.
struct ModeRow {
  scoring::RankingMode mode;
  const char* name;
};
inline constexpr ModeRow ModeTable[] = {{scoring::RankingMode::byRank, "BYRANK"},
                                        {scoring::RankingMode::byTitle, "BYTITLE"},
                                        {scoring::RankingMode::byCalc, "BYCALC"}};
const char* ModeName(scoring::RankingMode mode);
// The mode a /MODE value names exactly; false for none (mode unchanged).
bool ModeOf(const std::string& value, scoring::RankingMode& mode);

struct OptionRow {
  std::string name{};       // upper case, without its "/"
  bool path = false;        // its value is a path: cut short, it would name another place
  bool switchOnly = false;  // a key-reading switch, read by itself and shown on neither help
  // The help screen: its page (0: not shown), the option as shown ("" for
  // one shown with the row before, as /H with /?) and its description, in
  // which highlight (if any) stands out; a line under it, in green or in
  // the colour before it.
  int page = 0;
  std::string shown{};
  std::string help{};
  std::string highlight{};
  std::string helpMore{};
  bool helpMoreGreen = false;
  bool colourAfterBlank = false;  // the option's colour ends one blank after it, not at its column
  // --help: the option as shown there, its line and a line under it.
  std::string usageShown{}, usage{}, usageMore{};
  bool formsFollow = false;  // the forms' rows come next, in both help texts
  // The kind of bulletin whose base name the option's value is, if any.
  std::optional<bulletins::BulletinKind> baseNameOf{};
};
// In the order both help texts show them.
const std::vector<OptionRow>& OptionTable();
// The row of an option name (upper case, without "/"); null for none.
const OptionRow* OptionRowOf(const std::string& name);
// The option that names a kind of bulletin's files (its row's name; every
// kind has one).
std::string BaseNameOptionOf(bulletins::BulletinKind kind);

}  // namespace run
