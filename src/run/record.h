// The run's part in the history and the JSON files: what /HISTORY and
// /JSON ask for, recorded and written while the run holds the lock.
#pragma once
#include <string>

#include "bulletins/history.h"
#include "bulletins/ranking.h"
#include "history/store.h"

constexpr const char* DefaultHistoryName = "SLHIST.DB";  // beside SLVICTOR.VAL

struct RunHistory {
  HistoryRun run;          // the ranking, when /HISTORY or /JSON wants it
  HistoryOutcome outcome;  // what the history gave
  bool failed = false;     // /HISTORY asked for, and the history could not be kept
};
// Records this run in the history when /HISTORY asks for it, reporting a
// failure and a new game; the chart goes into the open HTML ranking
// bulletin.
RunHistory KeepHistory(BulletinFiles& files);
// The movers and hall-of-fame bulletins of a recorded run, written and sent
// ahead while the run's other bulletins are still open.
void SendHistoryBulletins(const RunHistory& history, const std::string& stamp, HistoryBulletins& bulletins);
// After the other bulletins are closed: the history bulletins put in place
// and the JSON files that /JSON asks for; their counts are added to made
// and failed.
void WriteHistoryOutputs(const RunHistory& history, HistoryBulletins& bulletins, const std::string& stamp, int& made,
                         int& failed);
