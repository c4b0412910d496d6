// The ranking bulletins, in every form a run makes.
#pragma once
#include <cstdint>
#include <string>

#include "bulletins/files.h"
#include "bulletins/forms.h"
#include "host/datafiles.h"
#include "host/records.h"
#include "platform/files.h"
#include "scoring/ranktable.h"

namespace bulletins {

std::string CorpField(const host::UserRecord& user, Form form);
// start: the column the field starts in, from 1; its padding ends by
// column 79 (FitLastColumn).
std::string ShipField(const host::ShipRecord& ship, Form form, std::size_t start = 61);
// One ranking line without its line end; appended to out for a writer of
// many lines.
void AppendRankingLine(std::string& out, Form form, scoring::RankingMode mode, int counter,
                       const host::UserRecord& user, const host::ShipRecord& ship, std::int32_t value);
// The parts of a ranking line that are alike in every form, made once for
// a player's lines in all the forms.
struct RankingLineTexts {
  std::string counter, columns, name, value;  // value: by value only
  bool goodAlignment = true;
  std::uint8_t corpNumber = 0;
  bool byValue = false;
  host::ShipRecord ship;       // shown unless by value
  std::size_t lastColumn = 0;  // where the value or the ship starts, from 1
};
RankingLineTexts MakeRankingLineTexts(scoring::RankingMode mode, int counter, const host::UserRecord& user,
                                      const host::ShipRecord& ship, std::int32_t value);
void AppendRankingLine(std::string& out, Form form, const RankingLineTexts& texts);
std::string RankingLine(Form form, scoring::RankingMode mode, int counter, const host::UserRecord& user,
                        const host::ShipRecord& ship, std::int32_t value);
// The heading of the ranking bulletins.
std::string RankingTitle(const std::string& stamp);
// The header block of one form, each line with its line end.
std::string RankingHeaderText(Form form, scoring::RankingMode mode, bool gameOver, const std::string& stamp);

void WriteRankingHeader(BulletinFiles& files, scoring::RankingMode mode, bool gameOver, const std::string& stamp);
// One line for every ranked player of the sorted ranking, best first;
// stops at the first failure of a game file and returns it.
host::GameFileFailure WriteRankingLines(BulletinFiles& files, const host::Game& game, const scoring::Ranking& ranking,
                                        scoring::RankingMode mode);

}  // namespace bulletins
