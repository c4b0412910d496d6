// The movers and hall-of-fame bulletins, made from the history of the
// runs: the movers since the previous run, and the hall of fame of the
// finished games.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "bulletins/files.h"
#include "bulletins/forms.h"
#include "history/store.h"

namespace bulletins {

// The text of a whole movers bulletin in one form (head and tail included).
std::string MoversText(Form form, const history::HistoryMovers& movers, const std::string& mode,
                       const std::string& stamp);
// The text of a whole hall-of-fame bulletin in one form.
std::string HallOfFameText(Form form, const std::vector<history::FinishedGame>& hall, const std::string& stamp);
// How a change of rank is shown in every form, in the form's colour of a
// climb or a fall: "+3", "-2", "new", "=". CP437's arrows are C0 codes
// (0x18, 0x19) that terminals and boards drop or act on.
std::string MoveText(int previousRank, int rank);
// A player's value as both bulletins show it: in 32 bits, its thousands
// grouped, 14 wide.
std::string StandingValueText(std::int64_t value);

// The movers and hall-of-fame bulletins of every form wanted, written
// whole and sent ahead to the disk while the run's other bulletins are
// still open (SendWholeBulletin); CloseBulletins puts them all in place
// together.
void SendMoversAndHallOfFame(const FormSet& forms, const BulletinNames& names, const history::HistoryOutcome& history,
                             const std::string& mode, const std::string& stamp, BulletinFiles& files);

}  // namespace bulletins
