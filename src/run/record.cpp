#include "run/record.h"

#include <cstdio>

#include "bulletins/json.h"
#include "console/report.h"
#include "host/datafiles.h"
#include "host/titles.h"
#include "platform/files.h"
#include "platform/system.h"
#include "run/settings.h"
#include "util/text.h"

namespace {

const char* ModeWord(RankingMode mode) {
  switch (mode) {
    case RankingMode::byTitle: return "BYTITLE";
    case RankingMode::byCalc: return "BYCALC";
    default: return "BYRANK";
  }
}

std::string ClockText() {
  const platform::CalendarDate date = platform::Today();
  const platform::TimeOfDayParts time = platform::TimeOfDay();
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d", date.year, date.month, date.day, time.hour,
                time.minute, time.second);
  return stamp;
}

std::string ShipText(std::uint16_t shipNumber, std::uint32_t shipsInFile) {
  if (shipNumber >= shipsInFile) return {};
  ShipRecord ship;
  ReadShipRecord(shipNumber, ship);
  if (ship.active != 1) return "Ship Destroyed";
  return ship.shipType < ShipTypeNames.size() ? TrimRight(ShipTypeNames[ship.shipType]) : std::string();
}

// The ranking as the bulletins show it, from what CollectPlayers kept.
HistoryRun ThisRun() {
  HistoryRun run;
  run.runTime = ClockText();
  run.gameDate = GameDateText();
  run.gameDay = Config.gameDay;
  run.mode = ModeWord(Settings.rankingMode);
  run.gameOver = Settings.gameOver;
  const std::uint32_t shipsInFile = WholeRecordCount(HostFile::Ships);
  int rank = 1;
  for (const RankEntry& entry : RankTable) {
    if (entry.userNumber == 0) continue;
    const RankedUser& kept = RankedUsers[entry.userNumber - 1u];
    run.standings.push_back({rank++, TrimRight(kept.name), RankTitle(kept.experience, kept.alignment),
                             ShipText(kept.shipNumber, shipsInFile), kept.corpNumber, entry.value});
  }
  return run;
}

// A whole file of text, replaced whole; a failure is reported and counted.
void WriteWholeFile(const std::string& fileName, const char* kind, const std::string& text, int& made, int& failed) {
  platform::TextOut out;
  platform::ClearSystemError();
  if (platform::CreateTextOut(fileName, out, platform::TextOutMode::ReplaceWhole) != 0) {
    ++failed;
    ReportBulletinFailure(std::string("ERROR: Unable to create JSON ") + kind + " file.", fileName);
    return;
  }
  platform::WriteText(out, text);
  platform::ClearSystemError();
  if (platform::CloseTextOut(out) != 0) {
    ++failed;
    ReportBulletinFailure(std::string("ERROR: Unable to write JSON ") + kind + " file.", fileName);
    return;
  }
  ++made;
}

std::string JsonName(const std::string& baseName) { return Settings.bulletinDir + baseName + ".JSON"; }

}  // namespace

RunHistory KeepHistory(BulletinFiles& files) {
  RunHistory history;
  if (Settings.historyFile.empty() && !Settings.jsonWanted) return history;
  history.run = ThisRun();
  if (Settings.historyFile.empty()) return history;
  ProgressLine(2, "Recording the run in the history...");
  const std::string path = platform::ResolveDosName(Settings.historyFile);
  history.outcome = RecordRun(path, history.run, HistoryBusyMilliseconds);
  if (!history.outcome.recorded) {
    history.failed = true;
    ErrorLine("ERROR: Unable to keep the history in " + path + ": " + history.outcome.problem);
    ErrorLine("  The bulletins of the history are left as they were.");
    return history;
  }
  if (history.outcome.newGame)
    ProgressLine(2, "A new game starts in the history: game " + std::to_string(history.outcome.gameNumber) + "...");
  Bulletin& page = files.ranking[IndexOf(Form::Html)];
  if (page.open && !history.outcome.chart.gameDates.empty())
    platform::WriteText(page.out, LeadersChartSvg(history.outcome.chart));
  return history;
}

void SendHistoryBulletins(const RunHistory& history, const std::string& stamp, HistoryBulletins& bulletins) {
  if (!history.outcome.recorded) return;
  const HistoryBulletinNames names{Settings.bulletinDir, Settings.moversName, Settings.fameName};
  SendHistoryBulletins(Settings.forms, names, history.outcome, ModeWord(Settings.rankingMode), stamp, bulletins);
}

void WriteHistoryOutputs(const RunHistory& history, HistoryBulletins& bulletins, const std::string& stamp, int& made,
                         int& failed) {
  const char* mode = ModeWord(Settings.rankingMode);
  FinishHistoryBulletins(Settings.forms, bulletins, made, failed);
  if (!Settings.jsonWanted) return;
  ProgressLine(1, "Writing JSON files...");
  WriteWholeFile(JsonName(Settings.bulletinName), "Ranking", RankingJson(history.run, stamp), made, failed);
  if (Settings.journalWanted)
    WriteWholeFile(JsonName(Settings.journalName), "Journal", JournalJson(stamp, Settings.journalLines), made, failed);
  if (!history.outcome.recorded) return;
  WriteWholeFile(JsonName(Settings.moversName), "Movers", MoversJson(history.outcome.movers, mode, stamp), made,
                 failed);
  WriteWholeFile(JsonName(Settings.fameName), "Hall of Fame", HallOfFameJson(history.outcome.hall, stamp), made,
                 failed);
}
