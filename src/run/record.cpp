#include "run/record.h"

#include <cstdio>

#include "bulletins/history.h"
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

}  // namespace

HistoryOutcome KeepHistory(BulletinFiles& files, const std::string& stamp) {
  if (Settings.historyFile.empty()) return {};
  ProgressLine(2, "Recording the run in the history...");
  HistoryOutcome history =
      RecordRun(platform::ResolveDosName(Settings.historyFile), ThisRun(), HistoryBusyMilliseconds);
  if (!history.recorded) {
    ErrorLine("ERROR: Unable to keep the history in " + platform::ResolveDosName(Settings.historyFile) + ": " +
              history.problem);
    ErrorLine("  The bulletins of the history are left as they were.");
    return history;
  }
  if (history.newGame)
    ProgressLine(2, "A new game starts in the history: game " + std::to_string(history.gameNumber) + "...");
  Bulletin& page = files.ranking[IndexOf(Form::Html)];
  if (page.open && !history.chart.gameDates.empty()) platform::WriteText(page.out, LeadersChartSvg(history.chart));
  return history;
}

void WriteHistoryOutputs(const HistoryOutcome& history, const std::string& stamp, int& made, int& failed) {
  if (!history.recorded) return;
  const HistoryBulletinNames names{Settings.bulletinDir, Settings.moversName, Settings.fameName};
  WriteHistoryBulletins(Settings.forms, names, history, ModeWord(Settings.rankingMode), stamp, made, failed);
}
