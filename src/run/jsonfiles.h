// The JSON files that /JSON asks for: the ranking, the journal, and the
// movers and hall of fame of a run the history recorded.
#pragma once
#include <string>

#include "host/datafiles.h"
#include "run/keephistory.h"
#include "run/settings.h"

namespace run {

// After the bulletins are closed: the JSON files that /JSON asks for; their
// counts are added to made and failed. Returns the failure of the daily log
// that stopped the JSON journal.
host::GameFileFailure WriteJsonFiles(const RunInHistory& history, host::Game& game, const RunSettings& settings,
                                     const std::string& stamp, int& made, int& failed);

}  // namespace run
