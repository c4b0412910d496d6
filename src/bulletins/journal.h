// The journal bulletins: the latest lines of the game's daily log.
#pragma once
#include <cstdint>
#include <string>

#include "bulletins/ranking.h"

// The first log record shown of count records, for a window of lines.
std::uint32_t JournalWindowStart(std::uint32_t count, std::uint32_t lines);
// One log line in a bulletin form, without its line end.
std::string JournalLine(BulletinForm form, const std::string& text, AtCodeDialect dialect);
void WriteJournals(BulletinFiles& files);
