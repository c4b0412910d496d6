// The files a run's options name, told apart before anything is opened.
#pragma once
#include <string>
#include <vector>

#include "run/settings.h"

namespace run {

// The stop of two names that give one file (in any case, with every form's
// extension and the JSON files counted): the bulletins, the journals, the
// movers, the hall of fame and the history among themselves, and each of
// them against the program's own files and the game's. No lines: every
// file is its own.
std::vector<std::string> NameCollisionStop(const RunSettings& settings);

}  // namespace run
