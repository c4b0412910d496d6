// Runs of the program that may go wrong: a time limit, a shell prefix for
// limits and traps, snapshots of a directory and checks of text files.
#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "e2e/harness.h"

namespace e2e {

// Exit code of `timeout` when the limit was reached.
constexpr int TimedOut = 124;

// Runs slvictor like RunSlvictor, but killed after `seconds`. The shell text
// `limits` (ulimit, trap) is run in the shell that then becomes slvictor,
// after faketime has started, so only the program itself is limited.
RunResult RunSlvictorGuarded(const Sandbox& box, const std::vector<std::string>& args, const std::string& date = Friday,
                             const std::string& dir = "", int seconds = 20, const std::string& limits = "");

// A time limit hit or a death by a signal (the shell gives 128 + signal).
bool Crashed(const RunResult& r);

// File name -> contents; a directory shows as "<directory>".
using Snapshot = std::map<std::string, std::string>;
Snapshot TakeSnapshot(const std::filesystem::path& dir);

// Empty when every line of text ends in CR LF (the last may lack a line end
// when openEnd); otherwise what is wrong.
std::string LineEndProblem(const std::string& text, bool openEnd = false);

// The system's python3 (a version manager's wrapper costs much start-up time).
std::string Python();

}  // namespace e2e
