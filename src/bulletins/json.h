// The ranking, the journal and, with the history, the movers and the hall
// of fame as JSON for web sites and chat bots: UTF-8, every text of the
// game decoded from code page 437, a schema name and version in each file.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "history/store.h"
#include "host/datafiles.h"

constexpr int JsonSchemaVersion = 1;

// A JSON string of text in code page 437: quotes, backslashes and control
// characters escaped, the rest in UTF-8.
void AppendJsonString(std::string& out, std::string_view cp437);

std::string RankingJson(const HistoryRun& run, const std::string& stamp);
// The latest lines of the daily log (at most lines of them), each with its
// text and colour runs.
// Stops at the first failure of the daily log and returns it.
GameFileFailure JournalJson(Game& game, const std::string& stamp, std::uint32_t lines, std::string& json);
std::string MoversJson(const HistoryMovers& movers, const std::string& mode, const std::string& stamp);
std::string HallOfFameJson(const std::vector<FinishedGame>& hall, const std::string& stamp);
