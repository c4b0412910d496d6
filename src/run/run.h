// The program's start-up and main sequence.
#pragma once

constexpr const char* ProgramName = "SL-VICTOR";
constexpr const char* ProgramVersion = "v1.3. (Gamma Run 4 Compatible)";
constexpr const char* SeriesLine = "Part of the SL-OUTRIDERS Series of StarLanes 3000 v2 add-ons modules.";
constexpr int DefaultRunDay = 6;

int RunProgram(int argc, const char* const* argv);
void ShowBanner();
// Ends the run on a failed operation on the program's own files.
[[noreturn]] void RunTimeIoError(int code, const char* fileName);
