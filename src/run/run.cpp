#include "run/run.h"

#include <algorithm>
#include <string>
#include <vector>

#include "console/ansi.h"
#include "console/end.h"
#include "console/input.h"
#include "console/report.h"
#include "gameend/gameend.h"
#include "host/datafiles.h"
#include "platform/files.h"
#include "platform/screen.h"
#include "platform/system.h"
#include "run/generate.h"
#include "run/keephistory.h"
#include "run/lock.h"
#include "run/options.h"
#include "run/optiontable.h"
#include "run/random.h"
#include "run/settings.h"
#include "run/usage.h"
#include "scoring/ranktable.h"
#include "scoring/values.h"
#include "util/dates.h"
#include "util/text.h"

namespace run {

namespace {

void RestoreConsole() {
  platform::TextColor(7);
  platform::SetWindow(1, 1, platform::ScreenColumns, platform::ScreenRows);
  platform::GotoXY(1, 24);
}

// overBefore: the end marker was there before this run, so an earlier run
// found the game over, and players have had the messages already. They go
// again every run day until the game is restarted: the sysop is told so.
void ReportGameOver(int playersMessaged, bool overBefore) {
  if (playersMessaged == 0) {
    console::ProgressLine(0, "The game is over: no game-over messages were sent...");
    return;
  }
  console::ProgressLine(0, "The game is over: " + std::to_string(4 * playersMessaged) + " messages sent to " +
                               std::to_string(playersMessaged) + (playersMessaged == 1 ? " player" : " players") +
                               (overBefore ? " (sent again: the game is still over)..." : "..."));
}

bool AnyBulletinForm(const RunSettings& settings) {
  return std::find(settings.forms.begin(), settings.forms.end(), true) != settings.forms.end();
}

// "6 bulletins", or "5 of 6 bulletins" when one could not be made.
std::string CountText(int made, int failed, const char* one, const char* many) {
  const int all = made + failed;
  return (failed > 0 ? std::to_string(made) + " of " : "") + std::to_string(all) + (all == 1 ? one : many);
}

// What the run made, in one line for a log read back later.
std::string SummaryText(const RunSettings& settings, const GenerationOutcome& outcome) {
  std::string forms;
  for (const bulletins::FormRow& row : bulletins::FormTable)
    if (settings.forms[bulletins::IndexOf(row.form)])
      forms += (forms.empty() ? "" : ", ") + std::string(row.summaryWord != nullptr ? row.summaryWord : row.word);
  std::string text = "Made " + CountText(outcome.bulletinsMade, outcome.bulletinsFailed, " bulletin", " bulletins") +
                     " (" + forms + ")";
  if (outcome.jsonFilesMade + outcome.jsonFilesFailed > 0)
    text += " and " + CountText(outcome.jsonFilesMade, outcome.jsonFilesFailed, " JSON file", " JSON files");
  return text + ": " + std::to_string(outcome.playersRanked) + (outcome.playersRanked == 1 ? " player" : " players") +
         " ranked " + ModeName(settings.rankingMode) + "...";
}

// The first line of a transcript: when, which program, where, so that a log
// of many runs can be read back.
void StartLine() {
  if (platform::CurrentScreenOutput() != platform::ScreenOutput::Transcript) return;
  // The clock's stamp as a person reads it in a log: "2027-01-08 04:00:00".
  const std::string stamp = util::ClockText();
  const std::size_t t = stamp.find('T');
  console::StatusLine(std::string("slvictor ") + SLV_VERSION + " run at " + stamp.substr(0, t) + " " +
                      stamp.substr(t + 1, 8) + " in " + platform::WorkingDirectory());
}

// A failed game file, reported where it failed, ends the run with that
// file's exit code.
void EndOnFailure(const host::GameFileFailure& failure) {
  if (failure) console::EndProgram(failure.exitCode);
}

// The weights, read or written; false when the file exists but cannot be
// read, so that the ranking by value would be one of unknown weights.
// notCreated: the file was missing and could not be made (reported): the
// run ranks with the default weights and ends with ExitBulletinsFailed.
bool LoadWeights(scoring::WeightLines& weights, bool& notCreated) {
  notCreated = false;
  if (platform::IsExistingFile(scoring::ValuesFileName)) return scoring::ReadValuesFile(weights);
  notCreated = !scoring::WriteDefaultValuesFile(weights);
  return true;
}

// The exit code of a run day: 0 when every bulletin was made. gameOver: the
// game was over before (by its end date); true after when it is over now.
// overBefore: the end marker was there before the run.
int MakeBulletins(host::Game& game, const RunSettings& settings, bool& gameOver, bool overBefore) {
  scoring::WeightLines weights;
  bool valuesNotCreated = false;
  if (!LoadWeights(weights, valuesNotCreated) && settings.rankingMode == scoring::RankingMode::byCalc) {
    // Yesterday's bulletins stay: better than a ranking of zeros.
    console::ErrorLine(
        console::ProgressText(0, std::string("No bulletins made: the ranking by value needs the weights of ") +
                                     scoring::ValuesFileName + "..."));
    return ExitValuesUnreadable;
  }

  long formerOwner = 0;
  const LockResult lock = TakeLock(formerOwner);
  if (lock == LockResult::Held) {
    console::ErrorLine(console::ProgressText(0, "Bulletins are LOCKED by another node..."));
    const std::vector<std::string> old = OldLockReport(OldLockSeconds);
    for (const std::string& line : old) console::ErrorLine(line);
    if (!old.empty()) return ExitOldLock;
    return valuesNotCreated ? ExitBulletinsFailed : 0;  // its failure was reported: not an end that went well
  }
  if (lock == LockResult::TakenOver)
    console::ProgressLine(
        0, "Taking over the lock left by process " + std::to_string(formerOwner) + ", which has ended...");
  EndOnFailure(host::OpenHostFiles(game, settings.sendMessages));
  const GenerationOutcome outcome = GenerateBulletins(game, settings, weights, gameOver);
  EndOnFailure(outcome.fileFailure);
  gameOver = outcome.gameOver;
  EndOnFailure(host::CloseHostFiles(game));
  ReleaseLock();
  console::ProgressLine(0, SummaryText(settings, outcome));
  if (gameOver) ReportGameOver(outcome.playersMessaged, overBefore);
  console::ProgressLine(0, std::string("End ") + ProgramName + " Run...");
  const bool allMade =
      outcome.bulletinsFailed == 0 && outcome.jsonFilesFailed == 0 && !outcome.historyFailed && !valuesNotCreated;
  return allMade ? 0 : ExitBulletinsFailed;
}

}  // namespace

void EndWithRunTimeError(const platform::Status& failure, const char* fileName) {
  console::RuntimeErrorReport(failure, fileName);
  console::EndProgram(failure.code);
}

void ShowBanner() {
  console::StatusLine(console::AnsiLightBlue() + console::SeparatorLine);
  console::StatusLine(console::AnsiLightGreen() +
                      util::CenterText(std::string(ProgramName) + "  " + ProgramVersion, 79));
  console::StatusLine(console::AnsiGreen() + util::CenterText(SeriesLine, 79));
  console::StatusLine(console::AnsiLightBlue() + console::SeparatorLine);
  console::StatusLine("");
  platform::SetWindow(1, platform::WhereY(), platform::ScreenColumns, 24);
}

int RunProgram(int argc, const char* const* argv) {
  platform::IgnoreWriteSignals();
  if (PrintUsageOrVersion(argc, argv)) return 0;
  platform::ScreenStartUp();
  platform::SetNoticeHook(console::WarningLine);
  StartLine();
  const std::vector<std::string> arguments = CommandLineOf(argc, argv);
  const platform::CountryInfo country = console::InputStartUp(InputSwitchesOf(arguments));
  const ParamTable params = LoadParams(arguments);
  util::InitDates(country);
  // Warnings before the game's files are opened, so that one about a /DP
  // value is seen even when that path then fails. A terminal's screen is
  // cleared below, so there they are shown again under the banner.
  const bool transcript = platform::CurrentScreenOutput() != platform::ScreenOutput::Terminal;
  // Only a run needs the game: help, or options that stop the run before
  // any bulletin, are no failure of a data file.
  RunSettings before;  // what the run knows before it evaluates the options
  host::Game game;
  if (!HelpWanted(params)) {
    ShowWarnings(OptionWarnings(params));
    // Known before the options: a bulletin may not be named as a game file.
    if (ParamExists(params, "DP")) before.dataPath = host::DataPathOf(ParamTypedValue(params, "DP"));
    if (OptionsLetRunStart(params, before)) {
      if (ParamExists(params, "DP")) platform::ReportCaseTwins(before.dataPath);
      EndOnFailure(host::HostDataStartUp(game, before.dataPath));
    }
  }
  console::AnsiStartUp();

  platform::ClearWindow();
  SeedRandom(platform::ClockSeed());
  before.runToday = util::DayOfWeek(util::DayNumber(util::TodayText())) == DefaultRunDay;
  ShowBanner();
  bool gameOver = false;
  // Before the options may write the marker for an end date reached.
  const bool overBefore = platform::IsExistingFile(gameend::EndMarkerName);
  const RunSettings settings = ApplyOptions(params, before, !transcript, gameOver);
  if (!AnyBulletinForm(settings)) {
    console::ProgressErrorLine("No bulletin formats specified...");
    console::EndProgram(ExitUsage);
  }
  console::ProgressLine(0, "Checking Day...");
  int code = 0;
  if (settings.runToday) {
    code = MakeBulletins(game, settings, gameOver, overBefore);
  } else {
    console::ProgressLine(0, "Today is not SL-VICTOR's day to run...");
    console::ProgressLine(0, RunDaysText(params));
    if (gameOver) ReportGameOver(0, overBefore);
  }
  RestoreConsole();
  // The end of the game comes first: the batch must see it. A failure
  // beside it is on standard error.
  console::EndProgram(gameOver ? 1 : code);
}

}  // namespace run
