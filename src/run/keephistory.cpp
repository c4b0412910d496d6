/*
 * Turns the sorted ranking into a HistoryRun, records it in the history file and draws the
 * leaders' chart into the HTML ranking page. The RunInHistory filled here then feeds the movers
 * and hall of fame bulletins and the JSON files. KeepHistory needs the ranking lines written and
 * that page still open, and SendHistoryBulletins needs its outcome.
 */
#include "run/keephistory.h"

#include "bulletins/chart.h"
#include "bulletins/movers.h"
#include "console/report.h"
#include "host/datafiles.h"
#include "host/titles.h"
#include "platform/files.h"
#include "platform/system.h"
#include "run/optiontable.h"
#include "run/settings.h"
#include "util/dates.h"
#include "util/text.h"

namespace run {

namespace {

// Leaves the text empty for a ship number outside the file or a type without a name; only a failed
// read is a failure. With 500 whole records, numbers 0 to 499 are read and 500 is not.
host::GameFileFailure ShipText(const host::Game& game, std::uint16_t shipNumber, std::uint32_t shipsInFile,
                               std::string& text) {
  text.clear();
  if (shipNumber >= shipsInFile) return {};
  host::ShipRecord ship;
  if (host::GameFileFailure failure = host::ReadShipRecord(game, shipNumber, ship)) return failure;
  if (ship.active != 1)
    text = "Ship Destroyed";
  else if (ship.shipType < host::ShipTypeNames.size())
    text = util::TrimRight(host::ShipTypeNames[ship.shipType]);
  return {};
}

// The ranking as the bulletins show it, from what CollectPlayers kept.
host::GameFileFailure ThisRun(const host::Game& game, const scoring::Ranking& ranking, scoring::RankingMode mode,
                              bool gameOver, history::HistoryRun& run) {
  run.when = {util::ClockText(), game.config.gameDay, host::GameDateIso(game.config.gameDay),
              host::GameDateText(game.config.gameDay)};
  run.mode = ModeName(mode);
  run.gameOver = gameOver;
  const std::uint32_t shipsInFile = host::WholeRecordCount(game, host::HostFile::Ships);
  int rank = 1;
  for (const scoring::RankEntry& entry : ranking.table) {
    // An entry with user number 0 is passed over without using up a rank, and must be, since 0 -
    // 1u below would wrap to a huge index. Users 7, 0, 3 give rank 1 to users[6] and rank 2 to
    // users[2].
    if (entry.userNumber == 0) continue;
    const scoring::RankedUser& kept = ranking.users[entry.userNumber - 1u];
    std::string ship;
    if (host::GameFileFailure failure = ShipText(game, kept.shipNumber, shipsInFile, ship)) return failure;
    run.standings.push_back({rank++, util::TrimRight(kept.name), host::RankTitle(kept.experience, kept.alignment), ship,
                             kept.corpNumber, entry.value, entry.userNumber});
  }
  return {};
}

}  // namespace

host::GameFileFailure KeepHistory(bulletins::BulletinFiles& files, const host::Game& game,
                                  const scoring::Ranking& ranking, const RunSettings& settings, bool gameOver,
                                  RunInHistory& history) {
  // The JSON ranking needs the standings too, so they are gathered even when no history is kept.
  if (settings.historyFile.empty() && !settings.jsonWanted) return {};
  if (host::GameFileFailure failure = ThisRun(game, ranking, settings.rankingMode, gameOver, history.run))
    return failure;
  if (settings.historyFile.empty()) return {};
  console::ProgressLine(2, "Recording the run in the history...");
  const std::string path = platform::ResolveDosName(settings.historyFile);
  history.outcome = history::RecordRun(path, history.run, history::HistoryBusyMilliseconds);
  if (!history.outcome.recorded) {
    // A history that can't be kept doesn't stop the run: the empty return lets the bulletins be
    // finished, and the flag carries the failure to the outcome.
    history.failed = true;
    console::ErrorLine("ERROR: Unable to keep the history in " + path + ": " + history.outcome.problem);
    console::ErrorLine("  The bulletins of the history are left as they were.");
    return {};
  }
  if (history.outcome.newGame)
    console::ProgressLine(
        2, "A new game starts in the history: game " + std::to_string(history.outcome.gameNumber) + "...");
  // The chart goes in at the page's current end, after the ranking lines; without an open HTML
  // page or any game dates it is left out.
  bulletins::Bulletin& page = bulletins::BulletinOf(files, bulletins::BulletinKind::Ranking, bulletins::Form::Html);
  if (page.open && !history.outcome.chart.gameDates.empty())
    platform::WriteText(page.out, bulletins::LeadersChartSvg(history.outcome.chart));
  return {};
}

void SendHistoryBulletins(const RunInHistory& history, const RunSettings& settings, const std::string& stamp,
                          bulletins::BulletinFiles& files) {
  if (!history.outcome.recorded) return;
  bulletins::SendMoversAndHallOfFame(settings.forms, BulletinNamesOf(settings), history.outcome,
                                     ModeName(settings.rankingMode), stamp, files);
}

}  // namespace run
