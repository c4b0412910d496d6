// The bulletins made from the history of the runs: the movers since the
// previous run, the hall of fame of the finished games, and the chart of
// the leaders' values on the web page of the ranking.
#pragma once
#include <string>

#include "bulletins/forms.h"
#include "bulletins/names.h"
#include "bulletins/ranking.h"
#include "history/store.h"

struct HistoryBulletinNames {
  std::string directory;  // DOS spelling, ends in "\" unless empty
  std::string movers = DefaultMoversName;
  std::string hallOfFame = DefaultFameName;
};

// The text of a whole movers bulletin in one form (head and tail included).
std::string MoversText(Form form, const HistoryMovers& movers, const std::string& mode, const std::string& stamp);
// The text of a whole hall-of-fame bulletin in one form.
std::string HallOfFameText(Form form, const std::vector<FinishedGame>& hall, const std::string& stamp);
// How a change of rank is shown in every form, in the form's colour of a
// climb or a fall: "+3", "-2", "new", "=". CP437's arrows are C0 codes
// (0x18, 0x19) that terminals and boards drop or act on.
std::string MoveText(int previousRank, int rank);
// The chart of the leaders' values as inline SVG: no script and no style
// sheet, a marker shape and a label of its own on every line.
std::string LeadersChartSvg(const HistoryChart& chart);

// The movers and hall-of-fame bulletins of every form wanted, in two steps:
// SendHistoryBulletins writes them whole and sends them ahead to the disk
// while the run's other bulletins are still open; CloseBulletins, with
// HistoryGroup beside the run's own, puts them all in place together.
struct HistoryBulletins {
  BulletinFiles files;  // movers in ranking, hall of fame in journal
};
void SendHistoryBulletins(const FormSet& forms, const HistoryBulletinNames& names, const HistoryOutcome& history,
                          const std::string& mode, const std::string& stamp, HistoryBulletins& bulletins);
BulletinGroup HistoryGroup(HistoryBulletins& bulletins);
