#include "run/generate.h"

#include "bulletins/journal.h"
#include "bulletins/ranking.h"
#include "console/report.h"
#include "gameend/gameend.h"
#include "run/record.h"
#include "scoring/ranktable.h"

GenerationOutcome GenerateBulletins(Game& game, const RunSettings& settings, const WeightLines& weights,
                                    bool gameOver) {
  BulletinFiles files;
  const BulletinNames names{settings.bulletinDir, settings.bulletinName, settings.journalName};
  const std::string stamp = BulletinStamp(game);
  OpenBulletins(files, settings.forms, names, settings.journalWanted, stamp);

  const bool byCalc = settings.rankingMode == RankingMode::byCalc;
  ProgressLine(2, byCalc ? "Reading and Calculating User Values..." : "Reading Users...");
  // Tested as each value is calculated, so that a run stopped later by a
  // damaged file has already declared the end a player reached before it.
  auto testEndScore = [&](std::int32_t value) {
    if (gameOver || !EndScoreReached(value, settings.endScore)) return;
    gameOver = true;
    WriteEndMarker();
  };
  Ranking ranking = CollectPlayers(game, byCalc ? &weights : nullptr, testEndScore);
  SortRanking(ranking);

  WriteRankingHeader(files, settings.rankingMode, gameOver, stamp);
  WriteRankingLines(files, game, ranking, settings.rankingMode);
  if (settings.journalWanted) WriteJournals(files, game, settings.journalLines);
  const RunHistory history = KeepHistory(files, game, ranking, settings, gameOver);
  CloseBulletins(files, settings.forms);
  WriteHistoryOutputs(history, game, settings, stamp, files.made, files.failed);

  GenerationOutcome outcome{files.made, files.failed, 0, RankedCount(ranking), gameOver};
  outcome.historyFailed = history.failed;
  if (gameOver && settings.sendMessages) outcome.playersMessaged = SendGameOverMessages(game);
  return outcome;
}
