#include "run/generate.h"

#include <algorithm>

#include "bulletins/journal.h"
#include "bulletins/ranking.h"
#include "console/report.h"
#include "gameend/gameend.h"
#include "platform/files.h"
#include "run/record.h"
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
  CollectPlayers(byCalc, TestEndScore);
  SortRankTable();

  WriteRankingHeader(files, Settings.rankingMode, Settings.gameOver, stamp);
  WriteRankingLines(files, Settings.rankingMode);
  if (Settings.journalWanted) WriteJournals(files, Settings.journalLines);
  const RunHistory history = KeepHistory(files);
  // The history's bulletins go to the disk with the others' data, and their
  // flushes, after the others are closed, are waited for side by side.
  HistoryBulletins historyBulletins;
  SendHistoryBulletins(history, stamp, historyBulletins);
  CloseBulletins(files, Settings.forms);
  WriteHistoryOutputs(history, historyBulletins, stamp, files.made, files.failed);
  platform::FlushRenamedDirectories();

  GenerationOutcome outcome{files.made, files.failed, 0, 0};
  outcome.historyFailed = history.failed;
  outcome.playersRanked = static_cast<int>(
      std::count_if(RankTable.begin(), RankTable.end(), [](const RankEntry& e) { return e.userNumber != 0; }));
  if (Settings.gameOver && Settings.sendMessages) outcome.playersMessaged = SendGameOverMessages();
  return outcome;
}
