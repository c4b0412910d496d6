// Ending the game: by date or by score, the end marker for the board's
// batch files, and the game-over message to every player.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "host/datafiles.h"

namespace gameend {

constexpr const char* EndMarkerName = "ENDGAME.$$$";
// The four 79-character lines of the game-over message.
extern const std::array<const char*, 4> GameOverLines;

// Creates or empties the marker and writes one empty line; a marker that
// cannot be made is reported with its path and the system's reason (the
// run goes on: the game is over all the same, and its exit code says so).
void WriteEndMarker();
// Today is the end date (a compact date) or later.
bool EndDateReached(const std::string& endDate);
// A player's value at or above the end score; never for an end score
// below 1 (none set).
bool EndScoreReached(std::int32_t value, std::int32_t endScore);
// Four messages to every active player, appended to the message file;
// playersMessaged: how many players got them. Stops at the first failure
// of a game file and returns it.
host::GameFileFailure SendGameOverMessages(const host::Game& game, int& playersMessaged);

}  // namespace gameend
