// One pass of the bulletin generator over the open game files, and the
// end of the game it may declare.
#pragma once

#include "host/datafiles.h"
#include "run/settings.h"
#include "scoring/values.h"

namespace run {

// What one pass made: bulletins and JSON files written whole, those that
// could not be created or written, the players ranked and those sent the
// game-over message, and whether the game is over (already when the pass
// began, or by a player's score during it).
struct GenerationOutcome {
  int bulletinsMade = 0, bulletinsFailed = 0, jsonFilesMade = 0, jsonFilesFailed = 0, playersMessaged = 0;
  int playersRanked = 0;
  bool gameOver = false;
  bool historyFailed = false;  // /HISTORY asked for, and the history could not be kept
  // A game file that failed (reported already) and stopped the pass there:
  // the run ends at once with its exit code.
  host::GameFileFailure fileFailure;
};
// The ranking bulletins and journals of every form wanted, the end by
// score (declared once, by the first player who reaches it, with the end
// marker), and the game-over messages. gameOver: the game was over before
// the pass (by its end date). weights: those of the values file, for a
// ranking by value.
GenerationOutcome GenerateBulletins(host::Game& game, const RunSettings& settings, const scoring::WeightLines& weights,
                                    bool gameOver);

}  // namespace run
