// Ending the game: by date or by score, the end marker for the board's
// batch files, and the game-over message to every player.
#pragma once
#include <array>
#include <cstdint>

constexpr const char* EndMarkerName = "ENDGAME.$$$";
// The four 79-character lines of the game-over message.
extern const std::array<const char*, 4> GameOverLines;

// Creates or empties the marker and writes one empty line; a marker that
// cannot be made is left out silently.
void WriteEndMarker();
void CheckEndDate();
void CheckEndScore(std::int32_t value);
void SendGameOverMessages();
