// The journal bulletins: the latest lines of the game's daily log.
#pragma once
#include <cstdint>
#include <string>

#include "bulletins/files.h"
#include "host/datafiles.h"

namespace bulletins {

// The heading of the journal bulletins.
std::string JournalTitle(const std::string& stamp);
// The first log record shown of count records, for a window of lines.
std::uint32_t JournalWindowStart(std::uint32_t count, std::uint32_t lines);
// The latest lines of the log (at most lines of them) into every open
// journal bulletin; stops at the first failure of the daily log and
// returns it.
host::GameFileFailure WriteJournals(BulletinFiles& files, host::Game& game, std::uint32_t lines);

}  // namespace bulletins
