// Evaluating the options into Settings, and the help screen.
#pragma once

void ReadOptions();
[[noreturn]] void ShowHelp();
