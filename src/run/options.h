// Evaluating the options into Settings, and the help screen.
#pragma once

// The help screen is asked for (or no argument given).
bool HelpWanted();
void ReadOptions();
[[noreturn]] void ShowHelp();
