#include "run/options.h"

#include <cstdint>
#include <string>

#include "bulletins/forms.h"
#include "console/ansi.h"
#include "console/end.h"
#include "console/input.h"
#include "console/report.h"
#include "gameend/gameend.h"
#include "platform/files.h"
#include "platform/screen.h"
#include "run/generate.h"
#include "run/random.h"
#include "run/settings.h"
#include "util/dates.h"
#include "util/text.h"

namespace {

[[noreturn]] void StopOnOption(const std::string& message) {
  ErrorLine(message);
  EndProgram(0);
}

void HelpLine(const std::string& option, const std::string& description) {
  StatusLine(AnsiLightGreen() + " " + PadText(option, 20, true) + AnsiGreen() + description);
}

void EvaluateDay() {
  std::string value = ParamValue("DAY");
  std::string today = IntToText(DayOfWeek(DayNumber(TodayText())), 1);
  Settings.runToday = value.find(today) != std::string::npos;
  if (value.find('R') != std::string::npos && RandomNumber(100) <= 50) Settings.runToday = true;
  if (value.find('A') != std::string::npos) Settings.runToday = true;
}

void EvaluateMode() {
  std::string value = ParamValue("MODE");
  if (value == "BYRANK")
    Settings.rankingMode = RankingMode::byRank;
  else if (value == "BYTITLE")
    Settings.rankingMode = RankingMode::byTitle;
  else if (value == "BYCALC")
    Settings.rankingMode = RankingMode::byCalc;
  else
    WarningLine("Unknown mode " + value + " for /MODE ignored: the ranking is BYRANK...");
}

// The options the program reads, besides the forms' own.
constexpr const char* KnownOptions[] = {"DP",      "DAY",     "JOURNAL", "MODE",   "ENDBYDATE", "ENDBYSCORE",
                                        "SENDMSG", "BLTNAME", "JNLNAME", "BLTDIR", "JLINES",    "?",
                                        "H",       "HELP",    "K",       "NOIDLE"};

bool KnownOption(const std::string& name) {
  for (const char* known : KnownOptions)
    if (name == known) return true;
  for (const FormRow& row : FormTable)
    if (name == row.option) return true;
  return false;
}

// A typo would otherwise pass in silence: the run goes on as it would, but
// says what it ignored or cut.
void WarnAboutOptions() {
  if (!ParamFileNameCut.empty())
    WarningLine("Parameter file name cut to " + std::to_string(ParamFileNameCut.size()) +
                " characters: " + ParamFileNameCut + "...");
  for (const ParamEntry& row : ParamTable) {
    if (row.name.empty()) continue;
    const std::string shown = "/" + row.name + (row.value.empty() ? "" : ":" + row.value);
    if (!KnownOption(row.name))
      WarningLine("Unknown option " + shown + " ignored...");
    else if (row.cut)
      WarningLine("Option cut to 40 characters: " + shown + "...");
  }
}

std::string FileNameOption(const std::string& option, const std::string& message) {
  std::string value = ParamValue(option);
  if (!ValidFileName(value)) StopOnOption(message);
  return value;
}

void EvaluateEndDate() {
  std::string date = ParamValue("ENDBYDATE");
  if (date.size() > 10) date.resize(10);
  std::string cleaned;
  for (char c : date)
    if (c != '-' && c != '/') cleaned += c;
  Settings.endDate = cleaned;
  if (!IsValidDate(Settings.endDate)) StopOnOption(ProgressText(0, "INVALID DATE specified for /ENDBYDATE."));
  if (EndDateReached(Settings.endDate)) DeclareGameOver();
}

void EvaluateEndScore() {
  Settings.endScore = ParamNumber("ENDBYSCORE");
  if (Settings.endScore < 1) {
    ErrorLine(ProgressText(0, "INVALID SCORE VALUE specified for /ENDBYSCORE."));
    StopOnOption("  Range is 1 - 2,147,483,647.");
  }
}

}  // namespace

void ShowHelp() {
  HelpLine("/DP:[path]", "Specifies where to find the Star Lanes data files.");
  HelpLine("/DAY", "Specifies which day to run the bulletin generator.");
  for (const FormRow& row : FormTable) HelpLine(std::string("/") + row.option, row.help);
  HelpLine("/JOURNAL", "Creates bulletins of the Daily Journal.");
  HelpLine("/MODE:[mode]", AnsiGreen() + "Where mode = " + AnsiLightGreen() + "BYRANK, BYTITLE, BYCALC" + AnsiGreen() +
                               ". See documentation");
  StatusLine(AnsiGreen() + "                     for more details.");
  HelpLine("/ENDBYDATE:[date]", "Causes the game to end after specified date.");
  HelpLine("/ENDBYSCORE:[score]", "Causes the game to end when a player reaches the");
  StatusLine("                     specified score.");
  HelpLine("/SENDMSG", "Causes messages to be sent to all players when game ends.");
  StatusLine("");
  StatusLine(AnsiLightBlue() + "[More - Press any key]");
  WaitKey();
  platform::ClearWindow();
  HelpLine("/BLTNAME:[Filename]", "Causes ranking bulletins to be created with this name.");
  HelpLine("/JNLNAME:[Filename]", "Causes journal bulletins to be created with this name.");
  HelpLine("/BLTDIR:[Path]", "Causes all bulletins to be created in this directory.");
  HelpLine("/JLINES:[Lines]", "Causes journal bulletins to not exceed [Lines] lines.");
  StatusLine(AnsiLightGreen() + " /?, /H, /HELP " + AnsiGreen() + "      Displays this help screen.");
  StatusLine("");
  platform::SetWindow(1, 1, platform::ScreenColumns, platform::ScreenRows);
  platform::GotoXY(1, 24);
  EndProgram(0);
}

bool HelpWanted() { return ParamExists("?") || ParamExists("H") || ParamExists("HELP") || ParamArgumentCount == 0; }

void ReadOptions() {
  if (HelpWanted()) ShowHelp();
  WarnAboutOptions();
  if (ParamExists("DAY")) EvaluateDay();
  if (ParamExists("MODE")) EvaluateMode();
  for (const FormRow& row : FormTable)
    if (ParamExists(row.option)) Settings.forms[IndexOf(row.form)] = true;
  // The two @-code forms share their file names.
  if (Settings.forms[IndexOf(Form::PcBoard)] && Settings.forms[IndexOf(Form::WildCat)])
    StopOnOption(ProgressText(0, "Choose /WC -or- /PCB.  They cannot be used together."));
  if (ParamExists("JOURNAL")) Settings.journalWanted = true;
  if (ParamExists("BLTNAME"))
    Settings.bulletinName = FileNameOption("BLTNAME", ProgressText(0, "Invalid filename specified for /BLTNAME."));
  if (ParamExists("JNLNAME"))
    Settings.journalName = FileNameOption("JNLNAME", ProgressText(0, "Invalid filename specified for /JNLNAME."));
  if (ParamExists("BLTDIR")) {
    std::string dir = ParamTypedValue("BLTDIR");
    if (dir.empty() || dir.back() != '\\') dir += '\\';
    if (dir.size() > 79) dir.resize(79);
    Settings.bulletinDir = dir;
    platform::ReportCaseTwins(dir);
  }
  if (ParamExists("JLINES")) {
    auto lines = static_cast<std::uint16_t>(static_cast<std::uint32_t>(ParamNumber("JLINES")));
    Settings.journalLines = lines == 65535 ? 32767 : lines;
  }
  if (ParamExists("ENDBYDATE")) EvaluateEndDate();
  if (ParamExists("ENDBYSCORE")) EvaluateEndScore();
  if (ParamExists("SENDMSG")) {
    if (Settings.endScore > 0 || !Settings.endDate.empty())
      Settings.sendMessages = true;
    else
      StopOnOption(ProgressText(0, "/SENDMSG requires /ENDBYDATE or /ENDBYSCORE."));
  }
}
