// The program's own lines on the console: progress lines, light-red error
// lines, and the reports that end a run on a failed file operation.
#pragma once
#include <string>

#include "platform/files.h"

namespace console {

// "»" after 0, 2 or 4 blanks and the text: depth 0 is a step of the run
// itself, 1 a step of one of them, 2 a step below that.
std::string ProgressText(int depth, const std::string& text);
// A progress line: white at depth 0, green below.
void ProgressLine(int depth, const std::string& text);
// A line in light red: a mistake of the user's or a bulletin that failed.
// Error lines and reports go to standard error when standard output is no
// terminal.
void ErrorLine(const std::string& text);
// A white progress line at depth 0 that tells why the run stops: sent
// where the error lines go.
void ProgressErrorLine(const std::string& text);
// A yellow progress line at depth 0: something ignored or cut; the run goes
// on. Sent where the error lines go.
void WarningLine(const std::string& text);

// The text of a DOS error code; "Unknown." for a code without one.
std::string IoErrorText(int code);
// The two-line report of a failed operation on a game file, in the
// console's own colours; the system's text of the failure stands beside the
// DOS one, or else reason, the program's own words for a failure the system
// gave none for (a file shorter than its records).
void IoFailureReport(const platform::Status& failure, const std::string& operation, const std::string& reason = {});
// "Runtime error N: <text> <name> (<reason>)": the report of a failed
// operation on the program's own files.
void RuntimeErrorReport(const platform::Status& failure, const std::string& fileName);
// The line below a failure's first that names the file as the file system
// spells it and the system's reason: "  /srv/bbs/SLVICTOR.VAL: Permission
// denied" (the path alone when the system gave no reason).
std::string FailedFileLine(const std::string& dosName, const std::string& reason);
// An error line written to the screen as it is, past the ANSI interpreter.
void DirectErrorLine(const std::string& text);

}  // namespace console
