#include "run/options.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "bulletins/forms.h"
#include "console/ansi.h"
#include "console/end.h"
#include "console/input.h"
#include "console/report.h"
#include "gameend/gameend.h"
#include "platform/files.h"
#include "platform/screen.h"
#include "run/filenames.h"
#include "run/keephistory.h"
#include "run/optiontable.h"
#include "run/random.h"
#include "run/run.h"
#include "run/settings.h"
#include "util/dates.h"
#include "util/text.h"

namespace run {

namespace {

void HelpLine(const std::string& option, const std::string& description) {
  console::StatusLine(console::AnsiLightGreen() + " " + util::PadText(option, 20, true) + console::AnsiGreen() +
                      description);
}

bool EvaluateDay(const std::string& value) {
  std::string today = util::IntToText(util::DayOfWeek(util::DayNumber(util::TodayText())), 1);
  bool runToday = value.find(today) != std::string::npos;
  if (value.find('R') != std::string::npos && RandomNumber(100) <= 50) runToday = true;
  if (value.find('A') != std::string::npos) runToday = true;
  return runToday;
}

bool KnownOption(const std::string& name) {
  if (OptionRowOf(name) != nullptr) return true;
  for (const bulletins::FormRow& row : bulletins::FormTable)
    if (name == row.option) return true;
  return false;
}

constexpr std::int32_t MostJournalLines = 65535;

// A count of lines beyond 16 bits, which taking it to 16 bits would wrap.
bool TooManyLines(const std::string& value) {
  std::int32_t lines = 0;
  if (ReadParamNumber(value, lines)) return lines > MostJournalLines;
  const std::size_t digits = value.find_first_not_of('+') == 1 ? 1 : 0;
  return value.size() > digits && value.find_first_not_of("0123456789", digits) == std::string::npos;
}

// The journal lines /JLINES asks for, taken to 16 bits (65535, the value -1,
// meaning 32767), but a count beyond 16 bits is the largest, never wrapped.
std::uint16_t JournalLinesOf(const std::string& value) {
  if (TooManyLines(value)) return MostJournalLines;
  std::int32_t number = 0;
  ReadParamNumber(value, number);  // not a number: 0
  const auto lines = static_cast<std::uint16_t>(static_cast<std::uint32_t>(number));
  return lines == 65535 ? 32767 : lines;
}

// Why a /JLINES value does not give what it says, "" when it does.
std::string JournalLinesProblem(const std::string& value) {
  std::int32_t lines = 0;
  if (TooManyLines(value)) return "is more than 65535: the journals hold at most 65535 lines";
  if (!ReadParamNumber(value, lines)) return "is not a number: the journals hold no lines";
  return {};
}

// Why a /DAY value misses days, "" when every character names days.
std::string DayProblem(const std::string& value) {
  std::string strays;
  bool anyDay = false;
  for (char c : value) {
    if ((c >= '1' && c <= '7') || c == 'R' || c == 'A')
      anyDay = true;
    else if (strays.find(c) == std::string::npos)
      strays += strays.empty() ? std::string(1, c) : std::string(", ") + c;
  }
  const std::string days = "days are 1 (Sunday) to 7 (Saturday), R (at random) and A (every day)";
  if (!anyDay) return "names no day: no bulletins are made on any day (" + days + ")";
  if (!strays.empty()) return "holds characters that name no day (" + strays + "): " + days;
  return {};
}

// The stop of a name that is not one file name in its directory.
std::vector<std::string> InvalidNameStop(const std::string& option) {
  const char* rule = option == "HISTORY" ? "  The file's own name (after its directory) starts and ends with no dot"
                                         : "  A name is one file name: no path, at most one dot and none at its ends";
  return {console::ProgressText(0, "Invalid filename specified for /" + option + "."),
          std::string(rule) + ", and no device name (CON, NUL, AUX, PRN, COM1-COM9, LPT1-LPT9)."};
}

// The base name of a kind's files from its option, when given; the stop
// when it is no file name.
std::vector<std::string> EvaluateBaseName(const ParamTable& params, bulletins::BulletinKind kind,
                                          RunSettings& settings) {
  const std::string option = BaseNameOptionOf(kind);
  if (!ParamExists(params, option)) return {};
  if (!util::ValidFileName(ParamValue(params, option))) return InvalidNameStop(option);
  settings.baseNames[bulletins::IndexOf(kind)] = ParamValue(params, option);
  return {};
}

// /HISTORY[:file], the names of its bulletins, and /JSON.
std::vector<std::string> EvaluateHistoryOptions(const ParamTable& params, RunSettings& settings) {
  if (ParamExists(params, "HISTORY")) {
    // The history is a file of this program's own, not a DOS bulletin
    // name: the sysop's queries name it as typed.
    const std::string typed = ParamTypedValue(params, "HISTORY");
    settings.historyFile = typed.empty() ? DefaultHistoryName : typed;
    if (!util::ValidLastFileName(settings.historyFile)) return InvalidNameStop("HISTORY");
  }
  for (const bulletins::BulletinKind kind : {bulletins::BulletinKind::Movers, bulletins::BulletinKind::HallOfFame})
    if (std::vector<std::string> stop = EvaluateBaseName(params, kind, settings); !stop.empty()) return stop;
  settings.jsonWanted = ParamExists(params, "JSON");
  return {};
}

std::string Shown(const ParamEntry& row) { return row.typed.empty() ? "/" + row.name : row.typed; }

const ParamEntry* RowOf(const ParamTable& params, const std::string& name) {
  const int k = ParamIndex(params, name);
  return k == 0 ? nullptr : &params.rows[static_cast<std::size_t>(k - 1)];
}

constexpr const char* DayNames[] = {"Sundays",   "Mondays", "Tuesdays", "Wednesdays",
                                    "Thursdays", "Fridays", "Saturdays"};

std::string JoinedWithAnd(const std::vector<std::string>& parts) {
  std::string text;
  for (std::size_t k = 0; k < parts.size(); ++k)
    text += (k == 0 ? "" : k + 1 == parts.size() ? " and " : ", ") + parts[k];
  return text;
}

// An option whose value is a path: cut short, it would name another
// directory or file.
bool IsPathOption(const std::string& name) {
  const OptionRow* option = OptionRowOf(name);
  return option != nullptr && option->path;
}

// The stop of a path longer than a row holds, naming it as typed.
std::vector<std::string> CutPathStop(const ParamTable& params) {
  for (const OptionRow& option : OptionTable()) {
    const ParamEntry* row = option.path ? RowOf(params, option.name) : nullptr;
    if (row == nullptr || !row->cut) continue;
    const std::string typed = row->typed.substr(row->typed.find(':') + 1);
    return {console::ProgressText(0, "Path too long for /" + option.name + ": " + typed),
            "  An option's value holds at most 40 characters: name the place by a shorter path (relative, or a "
            "link)."};
  }
  return {};
}

}  // namespace

std::string RunDaysText(const ParamTable& params) {
  if (!ParamExists(params, "DAY"))
    return "Bulletins are made on Fridays; /DAY:A makes them every day, /DAY:1 to /DAY:7 on other days...";
  const std::string value = ParamValue(params, "DAY");
  std::vector<std::string> days;
  for (char day = '1'; day <= '7'; ++day)
    if (value.find(day) != std::string::npos) days.emplace_back(DayNames[day - '1']);
  if (value.find('R') != std::string::npos) days.emplace_back("about half of the other days, at random");
  return "Bulletins are made on " + (days.empty() ? std::string("no day") : JoinedWithAnd(days)) + " (/DAY:" + value +
         "); /DAY:A makes them every day...";
}

std::vector<std::string> OptionWarnings(const ParamTable& params) {
  std::vector<std::string> warnings;
  if (!params.source.fileArgument.empty()) {
    warnings.push_back("The argument " + params.source.fileArgument +
                       " holds an \"@\": the options are read from the " + "parameter file " + params.source.fileName +
                       "...");
  }
  if (!params.source.fileNameCut.empty()) {
    warnings.push_back("Parameter file name cut to " + std::to_string(params.source.fileNameCut.size()) +
                       " characters: " + params.source.fileNameCut + "...");
  }
  if (params.source.firstDroppedRow != 0) {
    warnings.push_back(std::string(params.source.fileName.empty() ? "Argument " : "Parameter file line ") +
                       std::to_string(params.source.firstDroppedRow) + " and after ignored: only " +
                       std::to_string(ParamRows) + " options are read...");
  }
  for (const ParamEntry& row : params.rows) {
    if (row.name.empty()) continue;
    if (!KnownOption(row.name))
      warnings.push_back("Unknown option " + Shown(row) + " ignored...");
    else if (row.cut && !IsPathOption(row.name))  // a path cut short stops the run
      warnings.push_back("Option cut to 40 characters: /" + row.name + (row.value.empty() ? "" : ":" + row.value) +
                         "...");
  }
  scoring::RankingMode mode = scoring::RankingMode::byRank;
  if (const ParamEntry* row = RowOf(params, "MODE"); row != nullptr && !ModeOf(row->value, mode))
    warnings.push_back("Unknown mode " + row->value + " for /MODE ignored: the ranking is " +
                       ModeName(scoring::RankingMode::byRank) + "...");
  if (const ParamEntry* row = RowOf(params, "DAY"); row != nullptr) {
    if (const std::string problem = DayProblem(row->value); !problem.empty())
      warnings.push_back(Shown(*row) + " " + problem + "...");
  }
  if (const ParamEntry* row = RowOf(params, "JLINES"); row != nullptr) {
    if (const std::string problem = JournalLinesProblem(row->value); !problem.empty())
      warnings.push_back(Shown(*row) + " " + problem + "...");
  }
  if (ParamExists(params, "ENDBYSCORE") && mode != scoring::RankingMode::byCalc) {
    warnings.push_back(std::string("/ENDBYSCORE needs /MODE:") + ModeName(scoring::RankingMode::byCalc) +
                       ": in this mode no player's value is calculated, so the game cannot end by score...");
  }
  return warnings;
}

std::vector<std::string> EvaluateOptions(const ParamTable& params, RunSettings& settings, bool& endDateReached) {
  endDateReached = false;
  if (std::vector<std::string> stop = CutPathStop(params); !stop.empty()) return stop;
  if (ParamExists(params, "DAY")) settings.runToday = EvaluateDay(ParamValue(params, "DAY"));
  if (ParamExists(params, "MODE")) ModeOf(ParamValue(params, "MODE"), settings.rankingMode);
  for (const bulletins::FormRow& row : bulletins::FormTable)
    if (ParamExists(params, row.option)) settings.forms[bulletins::IndexOf(row.form)] = true;
  // The two @-code forms share their file names.
  if (settings.forms[bulletins::IndexOf(bulletins::Form::PcBoard)] &&
      settings.forms[bulletins::IndexOf(bulletins::Form::WildCat)])
    return {console::ProgressText(0, "Choose /WC -or- /PCB.  They cannot be used together.")};
  if (ParamExists(params, "JOURNAL")) settings.journalWanted = true;
  for (const bulletins::BulletinKind kind : {bulletins::BulletinKind::Ranking, bulletins::BulletinKind::Journal})
    if (std::vector<std::string> stop = EvaluateBaseName(params, kind, settings); !stop.empty()) return stop;
  if (ParamExists(params, "BLTDIR")) {
    std::string dir = ParamTypedValue(params, "BLTDIR");
    if (dir.empty() || dir.back() != '\\') dir += '\\';
    if (dir.size() > 79) dir.resize(79);
    settings.bulletinDir = dir;
  }
  if (ParamExists(params, "JLINES")) settings.journalLines = JournalLinesOf(ParamValue(params, "JLINES"));
  if (std::vector<std::string> stop = EvaluateHistoryOptions(params, settings); !stop.empty()) return stop;
  if (std::vector<std::string> stop = NameCollisionStop(settings); !stop.empty()) return stop;
  if (ParamExists(params, "ENDBYDATE")) {
    const std::string typed = ParamValue(params, "ENDBYDATE");
    std::string date = util::IsoDateAsCompact(typed);
    if (date.empty()) {
      date = typed.substr(0, 10);
      std::erase_if(date, [](char c) { return c == '-' || c == '/'; });
    }
    settings.endDate = date;
    if (!util::IsValidDate(date))
      return {console::ProgressText(0, "INVALID DATE specified for /ENDBYDATE."),
              "  Write the date as " + util::DateFormsText() + " (" + typed + " is none of them)."};
    endDateReached = gameend::EndDateReached(date);
  }
  if (ParamExists(params, "ENDBYSCORE")) {
    settings.endScore = ParamNumber(params, "ENDBYSCORE");
    if (settings.endScore < 1)
      return {console::ProgressText(0, "INVALID SCORE VALUE specified for /ENDBYSCORE."),
              "  Range is 1 - 2,147,483,647."};
  }
  if (ParamExists(params, "SENDMSG")) {
    if (settings.endScore <= 0 && settings.endDate.empty())
      return {console::ProgressText(0, "/SENDMSG requires /ENDBYDATE or /ENDBYSCORE.")};
    settings.sendMessages = true;
  }
  return {};
}

bool OptionsLetRunStart(const ParamTable& params, RunSettings trial) {
  bool endDateReached = false;
  if (!EvaluateOptions(params, trial, endDateReached).empty()) return false;
  return std::find(trial.forms.begin(), trial.forms.end(), true) != trial.forms.end();
}

void ShowWarnings(const std::vector<std::string>& warnings) {
  for (const std::string& warning : warnings) console::WarningLine(warning);
}

namespace {

// The help screen's line of one option and the line under it.
void HelpLines(const OptionRow& row) {
  if (row.shown.empty()) return;  // shown with the row before
  std::string description = row.help;
  if (const std::size_t at = row.highlight.empty() ? std::string::npos : description.find(row.highlight);
      at != std::string::npos) {
    description = console::AnsiGreen() + description.substr(0, at) + console::AnsiLightGreen() + row.highlight +
                  console::AnsiGreen() + description.substr(at + row.highlight.size());
  }
  if (row.colourAfterBlank) {
    console::StatusLine(console::AnsiLightGreen() + " " + row.shown + " " + console::AnsiGreen() +
                        util::PadText(description,
                                      19 - static_cast<int>(row.shown.size()) + static_cast<int>(description.size()),
                                      false));
  } else {
    HelpLine(row.shown, description);
  }
  if (!row.helpMore.empty())
    console::StatusLine((row.helpMoreGreen ? console::AnsiGreen() : "") + std::string(21, ' ') + row.helpMore);
}

void HelpPage(int page) {
  for (const OptionRow& row : OptionTable()) {
    if (row.page != page) continue;
    HelpLines(row);
    if (!row.formsFollow) continue;
    for (const bulletins::FormRow& form : bulletins::FormTable)
      HelpLine(std::string("/") + form.option, std::string("Specifies that you want ") + form.bulletins + ".");
  }
}

}  // namespace

void ShowHelp() {
  HelpPage(1);
  console::StatusLine("");
  if (console::CanWaitForKey()) {  // else the second page follows the first
    console::StatusLine(console::AnsiLightBlue() + "[More - Press any key]");
    console::WaitKey();
    platform::ClearWindow();
  }
  HelpPage(2);
  console::StatusLine("");
  platform::SetWindow(1, 1, platform::ScreenColumns, platform::ScreenRows);
  platform::GotoXY(1, 24);
  console::EndProgram(0);
}

bool HelpWanted(const ParamTable& params) {
  return ParamExists(params, "?") || ParamExists(params, "H") || ParamExists(params, "HELP") ||
         params.source.argumentCount == 0;
}

RunSettings ApplyOptions(const ParamTable& params, RunSettings settings, bool showWarnings, bool& endDateReached) {
  if (HelpWanted(params)) ShowHelp();
  if (showWarnings) ShowWarnings(OptionWarnings(params));
  const std::vector<std::string> stop = EvaluateOptions(params, settings, endDateReached);
  if (ParamExists(params, "BLTDIR")) platform::ReportCaseTwins(settings.bulletinDir);
  // Done before a later option stops the run: the end date was reached.
  if (endDateReached) gameend::WriteEndMarker();
  if (stop.empty()) return settings;
  for (const std::string& line : stop) console::ErrorLine(line);
  console::EndProgram(ExitUsage);
}

}  // namespace run
