// The run's part in the history: what /HISTORY asks for, recorded while
// the run holds the lock, and the run's standings that /JSON shows too.
#pragma once
#include <string>

#include "bulletins/files.h"
#include "history/store.h"
#include "host/datafiles.h"
#include "run/settings.h"
#include "scoring/ranktable.h"

namespace run {

constexpr const char* DefaultHistoryName = "SLHIST.DB";  // beside SLVICTOR.VAL

// This run as the history keeps it, and what the history gave back.
struct RunInHistory {
  history::HistoryRun run;          // the ranking, when /HISTORY or /JSON wants it
  history::HistoryOutcome outcome;  // what the history gave
  bool failed = false;              // /HISTORY asked for, and the history could not be kept
};
// Records this run's sorted ranking in the history when /HISTORY asks for
// it, reporting a failure and a new game; the chart goes into the open HTML
// ranking bulletin, into history. gameOver: the game is over (by its date
// or by a score). Returns the failure of a game file that stopped it.
host::GameFileFailure KeepHistory(bulletins::BulletinFiles& files, const host::Game& game,
                                  const scoring::Ranking& ranking, const RunSettings& settings, bool gameOver,
                                  RunInHistory& history);
// The movers and hall-of-fame bulletins of a recorded run, written and sent
// ahead while the run's other bulletins are still open.
void SendHistoryBulletins(const RunInHistory& history, const RunSettings& settings, const std::string& stamp,
                          bulletins::BulletinFiles& files);

}  // namespace run
