#include "run/generate.h"

#include <algorithm>

#include "bulletins/journal.h"
#include "bulletins/ranking.h"
#include "console/report.h"
#include "gameend/gameend.h"
#include "run/settings.h"
#include "scoring/ranktable.h"

namespace {

// Tested as each value is calculated, so that a run stopped later by a
// damaged file has already declared the end a player reached before it.
void TestEndScore(std::int32_t value) {
  if (!Settings.gameOver && EndScoreReached(value, Settings.endScore)) DeclareGameOver();
}

}  // namespace

void DeclareGameOver() {
  Settings.gameOver = true;
  WriteEndMarker();
}

GenerationOutcome GenerateBulletins() {
  BulletinFiles files;
  const BulletinNames names{Settings.bulletinDir, Settings.bulletinName, Settings.journalName};
  const std::string stamp = BulletinStamp();
  OpenBulletins(files, Settings.forms, names, Settings.journalWanted, stamp);

  const bool byCalc = Settings.rankingMode == RankingMode::byCalc;
  ProgressLine(2, byCalc ? "Reading and Calculating User Values..." : "Reading Users...");
  Ranking ranking = CollectPlayers(byCalc, [](std::int32_t value) { TestEndScore(value); });
  SortRanking(ranking);

  WriteRankingHeader(files, Settings.rankingMode, Settings.gameOver, stamp);
  WriteRankingLines(files, ranking, Settings.rankingMode);
  if (Settings.journalWanted) WriteJournals(files, Settings.journalLines);
  CloseBulletins(files, Settings.forms);

  GenerationOutcome outcome{files.made, files.failed, 0, RankedCount(ranking)};
  if (Settings.gameOver && Settings.sendMessages) outcome.playersMessaged = SendGameOverMessages();
  return outcome;
}
