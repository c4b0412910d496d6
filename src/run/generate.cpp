#include "run/generate.h"

#include <utility>
#include <vector>

#include "bulletins/files.h"
#include "bulletins/journal.h"
#include "bulletins/ranking.h"
#include "console/report.h"
#include "gameend/gameend.h"
#include "platform/files.h"
#include "run/jsonfiles.h"
#include "run/keephistory.h"
#include "scoring/ranktable.h"

namespace run {

GenerationOutcome GenerateBulletins(host::Game& game, const RunSettings& settings, const scoring::WeightLines& weights,
                                    bool gameOver) {
  bulletins::BulletinFiles files;
  const std::string stamp = bulletins::BulletinStamp(game);
  std::vector<bulletins::BulletinOpening> opening = {
      {bulletins::BulletinKind::Ranking, bulletins::RankingTitle(stamp)}};
  if (settings.journalWanted) opening.push_back({bulletins::BulletinKind::Journal, bulletins::JournalTitle(stamp)});
  bulletins::OpenBulletins(files, settings.forms, BulletinNamesOf(settings), opening);

  const bool byCalc = settings.rankingMode == scoring::RankingMode::byCalc;
  console::ProgressLine(2, byCalc ? "Reading and Calculating User Values..." : "Reading Users...");
  // Tested as each value is calculated, so that a run stopped later by a
  // damaged file has already declared the end a player reached before it.
  auto testEndScore = [&](std::int32_t value) {
    if (gameOver || !gameend::EndScoreReached(value, settings.endScore)) return;
    gameOver = true;
    gameend::WriteEndMarker();
  };
  GenerationOutcome outcome;
  // A failed game file stops the pass where it failed: the bulletins being
  // written are left unfinished, for the end of the program to remove.
  auto stopped = [&](host::GameFileFailure failure) {
    outcome.fileFailure = std::move(failure);
    return static_cast<bool>(outcome.fileFailure);
  };
  scoring::Ranking ranking;
  if (stopped(scoring::CollectPlayers(game, byCalc ? &weights : nullptr, ranking, testEndScore))) return outcome;
  scoring::SortRanking(ranking);

  bulletins::WriteRankingHeader(files, settings.rankingMode, gameOver, stamp);
  if (stopped(bulletins::WriteRankingLines(files, game, ranking, settings.rankingMode))) return outcome;
  if (settings.journalWanted && stopped(bulletins::WriteJournals(files, game, settings.journalLines))) return outcome;
  RunInHistory history;
  if (stopped(KeepHistory(files, game, ranking, settings, gameOver, history))) return outcome;
  // The history's bulletins go to the disk with the others' data, and all
  // their flushes are waited for side by side.
  SendHistoryBulletins(history, settings, stamp, files);
  bulletins::CloseBulletins(files, settings.forms);
  // Counted apart from the bulletins: they are data for programs, no form a caller sees.
  int jsonMade = 0, jsonFailed = 0;
  const host::GameFileFailure dailyLogFailure = WriteJsonFiles(history, game, settings, stamp, jsonMade, jsonFailed);
  platform::FlushRenamedDirectories();
  if (stopped(dailyLogFailure)) return outcome;

  outcome.bulletinsMade = files.made;
  outcome.jsonFilesMade = jsonMade;
  outcome.jsonFilesFailed = jsonFailed;
  outcome.bulletinsFailed = files.failed;
  outcome.playersRanked = scoring::RankedCount(ranking);
  outcome.gameOver = gameOver;
  outcome.historyFailed = history.failed;
  if (gameOver && settings.sendMessages) stopped(gameend::SendGameOverMessages(game, outcome.playersMessaged));
  return outcome;
}

}  // namespace run
