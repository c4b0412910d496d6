#include "run/run.h"

#include <string>

#include "bulletins/ranking.h"
#include "console/ansi.h"
#include "console/end.h"
#include "console/input.h"
#include "host/datafiles.h"
#include "platform/files.h"
#include "platform/screen.h"
#include "platform/system.h"
#include "run/options.h"
#include "run/random.h"
#include "run/settings.h"
#include "scoring/ranktable.h"
#include "scoring/values.h"
#include "util/dates.h"
#include "util/text.h"

namespace {

const std::string Mark(1, Chevron);

void RestoreConsole() {
  platform::TextColor(7);
  platform::SetWindow(1, 1, platform::ScreenColumns, platform::ScreenRows);
  platform::GotoXY(1, 24);
}

bool AnyBulletinForm() { return Settings.asciiWanted || Settings.ansiWanted || Settings.atCodeWanted; }

void MakeBulletins() {
  if (FileExists(ValuesFileName))
    ReadValuesFile();
  else
    WriteDefaultValuesFile();

  bool taken = false;
  CreateLockFile(taken);
  if (taken) {
    StatusLine(AnsiLightRed() + Mark + " Bulletins are LOCKED by another node...");
    return;
  }
  OpenHostFiles();
  GenerateBulletins();
  CloseHostFiles();
  DeleteLockFile();
  StatusLine(AnsiWhite() + Mark + " End " + ProgramName + " Run...");
}

}  // namespace

void RunTimeIoError(int code, const char* fileName) {
  std::string report = "Runtime error " + std::to_string(code) + ": " + IoErrorText(code) + " " + fileName;
  for (char c : report) platform::PutChar(static_cast<std::uint8_t>(c));
  platform::PutChar('\r');
  platform::PutChar('\n');
  EndProgram(code);
}

void CreateLockFile(bool& taken) {
  platform::File lock;
  int result = platform::OpenFile(LockFileName, platform::OpenMode::CreateExclusive, lock);
  taken = result == platform::DosFileExists;
  if (taken) return;
  if (result != 0) RunTimeIoError(result, LockFileName);
  result = platform::CloseFile(lock);
  if (result != 0) RunTimeIoError(result, LockFileName);
}

void DeleteLockFile() {
  int result = platform::DeleteFile(LockFileName);
  if (result != 0) RunTimeIoError(result, LockFileName);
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
  platform::ScreenStartUp();
  SetCommandLine(argc, argv);
  InputStartUp(argc, argv);
  LoadParams();
  InitDates(Country);
  HostDataStartUp();
  AnsiStartUp();

  platform::ClearWindow();
  SeedRandom(platform::ClockSeed());
  ResetValueLines();
  ResetRankTable();
  Settings.runToday = DayOfWeek(DayNumber(TodayText())) == DefaultRunDay;
  ShowBanner();
  ReadOptions();
  if (!AnyBulletinForm()) {
    StatusLine(AnsiWhite() + Mark + " No bulletin formats specified...");
    EndProgram(0);
  }
  StatusLine(AnsiWhite() + Mark + " Checking Day...");
  if (Settings.runToday)
    MakeBulletins();
  else
    StatusLine(AnsiWhite() + Mark + " Today is not SL-VICTOR's day to run...");
  RestoreConsole();
  EndProgram(Settings.gameOver ? 1 : 0);
}
