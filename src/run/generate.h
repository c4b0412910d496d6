// One pass of the bulletin generator over the open game files, and the
// end of the game it may declare.
#pragma once

// Sets the run's game-over flag and writes the end marker.
void DeclareGameOver();
// What one pass made: bulletins written whole, those that could not be
// created or written, and the players sent the game-over message.
struct GenerationOutcome {
  int bulletinsMade = 0, bulletinsFailed = 0, playersMessaged = 0;
  int playersRanked = 0;
  bool historyFailed = false;  // /HISTORY asked for, and the history could not be kept
};
// The ranking bulletins and journals of every form wanted, the end by
// score (declared once, by the first player who reaches it), and the
// game-over messages.
GenerationOutcome GenerateBulletins();
