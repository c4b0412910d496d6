// One pass of the bulletin generator over the open game files, and the
// end of the game it may declare.
#pragma once

// Sets the run's game-over flag and writes the end marker.
void DeclareGameOver();
// The ranking bulletins and journals of every form wanted, the end by
// score (declared once, by the first player who reaches it), and the
// game-over messages.
void GenerateBulletins();
