#include "run/run.h"

#include <string>

#include <algorithm>

#include "console/ansi.h"
#include "console/end.h"
#include "console/input.h"
#include "console/report.h"
#include "host/datafiles.h"
#include "platform/files.h"
#include "platform/screen.h"
#include "platform/system.h"
#include "run/generate.h"
#include "run/lock.h"
#include "run/options.h"
#include "run/random.h"
#include "run/settings.h"
#include "run/usage.h"
#include "scoring/ranktable.h"
#include "scoring/values.h"
#include "util/dates.h"
#include "util/text.h"

namespace {

void RestoreConsole() {
  platform::TextColor(7);
  platform::SetWindow(1, 1, platform::ScreenColumns, platform::ScreenRows);
  platform::GotoXY(1, 24);
}

void ReportGameOver() {
  if (Settings.playersMessaged == 0) {
    ProgressLine(0, "The game is over: no game-over messages were sent...");
    return;
  }
  ProgressLine(0, "The game is over: " + std::to_string(4 * Settings.playersMessaged) + " messages sent to " +
                      std::to_string(Settings.playersMessaged) +
                      (Settings.playersMessaged == 1 ? " player..." : " players..."));
}

bool AnyBulletinForm() { return std::find(Settings.forms.begin(), Settings.forms.end(), true) != Settings.forms.end(); }

void MakeBulletins() {
  if (FileExists(ValuesFileName))
    ReadValuesFile();
  else
    WriteDefaultValuesFile();

  long formerOwner = 0;
  const LockResult lock = TakeLock(formerOwner);
  if (lock == LockResult::Held) {
    ErrorLine(ProgressText(0, "Bulletins are LOCKED by another node..."));
    return;
  }
  if (lock == LockResult::TakenOver)
    ProgressLine(0, "Taking over the lock left by process " + std::to_string(formerOwner) + ", which has ended...");
  OpenHostFiles();
  GenerateBulletins();
  CloseHostFiles();
  ReleaseLock();
  if (Settings.gameOver) ReportGameOver();
  ProgressLine(0, std::string("End ") + ProgramName + " Run...");
}

}  // namespace

void RunTimeIoError(int code, const char* fileName) {
  RuntimeErrorReport(code, fileName);
  EndProgram(code);
}

void ShowBanner() {
  StatusLine(AnsiLightBlue() + SeparatorLine);
  StatusLine(AnsiLightGreen() + CenterText(std::string(ProgramName) + "  " + ProgramVersion, 79));
  StatusLine(AnsiGreen() + CenterText(SeriesLine, 79));
  StatusLine(AnsiLightBlue() + SeparatorLine);
  StatusLine("");
  platform::SetWindow(1, platform::WhereY(), platform::ScreenColumns, 24);
}

int RunProgram(int argc, const char* const* argv) {
  platform::IgnoreWriteSignals();
  if (PrintLinuxInformation(argc, argv)) return 0;
  platform::ScreenStartUp();
  platform::SetNoticeHook(WarningLine);
  SetCommandLine(argc, argv);
  InputStartUp(argc, argv);
  LoadParams();
  InitDates(Country);
  // Only a run needs the game: help is no failure of a data file.
  if (!HelpWanted()) {
    if (ParamExists("DP")) {
      Settings.dataPath = DataPathOf(ParamTypedValue("DP"));
      platform::ReportCaseTwins(Settings.dataPath);
    }
    HostDataStartUp(Settings.dataPath);
  }
  AnsiStartUp();

  platform::ClearWindow();
  SeedRandom(platform::ClockSeed());
  ResetValueLines();
  ResetRankTable();
  Settings.runToday = DayOfWeek(DayNumber(TodayText())) == DefaultRunDay;
  ShowBanner();
  ReadOptions();
  if (!AnyBulletinForm()) {
    ProgressLine(0, "No bulletin formats specified...");
    EndProgram(0);
  }
  ProgressLine(0, "Checking Day...");
  if (Settings.runToday) {
    MakeBulletins();
  } else {
    ProgressLine(0, "Today is not SL-VICTOR's day to run...");
    if (Settings.gameOver) ReportGameOver();
  }
  RestoreConsole();
  EndProgram(Settings.gameOver ? 1 : 0);
}
