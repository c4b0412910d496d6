// The ranking, the journal and, with the history, the movers and the hall
// of fame as JSON for web sites and chat bots: UTF-8, every text of the
// game decoded from code page 437 by the rule of the history's texts
// (Cp437AsUtf8), a schema name and version in each file, and the time of
// the run and the game's date in the forms for programs (RFC 3339, ISO
// 8601) beside the texts the bulletins show. The schemas/ folder holds the
// JSON Schema of each file.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "history/store.h"
#include "host/datafiles.h"

namespace bulletins {

constexpr int JsonSchemaVersion = 2;

// A JSON string of text in code page 437: in UTF-8 as Cp437AsUtf8 gives it
// (control characters blanked), quotes and backslashes escaped.
void AppendJsonString(std::string& out, std::string_view cp437);

// Each file is of the run at when; stamp is the bulletins' game date and
// time of day.
std::string RankingJson(const history::HistoryRun& run, const std::string& stamp);
// The latest lines of the daily log (at most lines of them), each with its
// text and colour runs.
// Stops at the first failure of the daily log and returns it.
host::GameFileFailure JournalJson(host::Game& game, const history::RunWhen& when, const std::string& stamp,
                                  std::uint32_t lines, std::string& json);
std::string MoversJson(const history::HistoryMovers& movers, const std::string& mode, const history::RunWhen& when,
                       const std::string& stamp);
std::string HallOfFameJson(const std::vector<history::FinishedGame>& hall, const history::RunWhen& when,
                           const std::string& stamp);

}  // namespace bulletins
