// The run's part in the history: what /HISTORY and /JSON ask for, recorded
// and written while the run holds the lock.
#pragma once
#include <string>

#include "bulletins/ranking.h"
#include "history/store.h"

constexpr const char* DefaultHistoryName = "SLHIST.DB";  // beside SLVICTOR.VAL

// Records this run in the history when /HISTORY asks for it (recorded is
// false and problem empty when it does not), reporting a failure and a new
// game; the chart goes into the open HTML ranking bulletin.
HistoryOutcome KeepHistory(BulletinFiles& files, const std::string& stamp);
// The movers and hall-of-fame bulletins, and the JSON files that /JSON asks
// for; their counts are added to made and failed.
void WriteHistoryOutputs(const HistoryOutcome& history, const std::string& stamp, int& made, int& failed);
