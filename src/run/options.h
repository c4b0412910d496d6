// Evaluating the options into the run's settings, their warnings, and the
// help screen.
#pragma once
#include <string>
#include <vector>

#include "run/settings.h"

namespace run {

// The help screen is asked for (or no argument given).
bool HelpWanted(const ParamTable& params);
// What the option table holds that the run ignores, cuts or cannot act on,
// one warning each; the run goes on.
std::vector<std::string> OptionWarnings(const ParamTable& params);
void ShowWarnings(const std::vector<std::string>& warnings);
// Fills settings from the option table, in the options' fixed order, up to
// the first option that stops the run; returns that stop's message lines
// (none: the options are good). endDateReached tells that an end date given
// was today or earlier; the caller declares the end.
std::vector<std::string> EvaluateOptions(const ParamTable& params, RunSettings& settings, bool& endDateReached);
// The options, evaluated over trial (the data path), name a bulletin form
// and stop nothing: only then does the run need the game's files.
bool OptionsLetRunStart(const ParamTable& params, RunSettings trial);
// The settings the options give, evaluated over settings (those known
// before them: the data path, the default run day); an option that stops
// the run ends it with ExitUsage. endDateReached: an end date given was
// today or earlier, and the end marker is written, before any stop.
RunSettings ApplyOptions(const ParamTable& params, RunSettings settings, bool showWarnings, bool& endDateReached);
[[noreturn]] void ShowHelp();
// On which days bulletins are made, and the option that changes it, for a
// run that finds today is none of them.
std::string RunDaysText(const ParamTable& params);

}  // namespace run
