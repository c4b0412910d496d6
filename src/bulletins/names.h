// The base names of the bulletins unless an option names them otherwise.
#pragma once

constexpr const char* DefaultRankingName = "SLX1BULL";
constexpr const char* DefaultJournalName = "SLX1JRNL";
constexpr const char* DefaultMoversName = "SLX1MOVE";
constexpr const char* DefaultFameName = "SLX1FAME";
