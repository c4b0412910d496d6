// The program's start-up and main sequence.
#pragma once
#include "platform/files.h"

namespace run {

constexpr const char* ProgramName = "SL-VICTOR";
constexpr const char* ProgramVersion = "v1.3. (Gamma Run 4 Compatible)";
constexpr const char* SeriesLine = "Part of the SL-OUTRIDERS Series of StarLanes 3000 v2 add-ons modules.";
constexpr int DefaultRunDay = 6;

// The exit codes of runs that could not do what they were asked, for cron,
// systemd and the board's batch files. Taken from sysexits.h: no game-file
// code, DOS error code or run-time error code of the program is among them.
constexpr int ExitUsage = 64;             // the options stop the run before any bulletin (EX_USAGE)
constexpr int ExitBulletinsFailed = 73;   // a bulletin asked for could not be made or written (EX_CANTCREAT)
constexpr int ExitOldLock = 75;           // an old lock no run of this host may take over (EX_TEMPFAIL)
constexpr int ExitValuesUnreadable = 78;  // SLVICTOR.VAL exists but cannot be read (EX_CONFIG)
// A lock older than this that the run may not take over is reported: the
// largest game takes well under a second.
constexpr long OldLockSeconds = 60 * 60;

int RunProgram(int argc, const char* const* argv);
void ShowBanner();
// Ends the run on a failed operation on the program's own files, with the
// failure's DOS code.
[[noreturn]] void EndWithRunTimeError(const platform::Status& failure, const char* fileName);

}  // namespace run
