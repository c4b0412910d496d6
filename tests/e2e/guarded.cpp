/*
 * Builds a slvictor command line with a time limit and optional shell limits, and lets RunShell
 * carry it out. Crashed then judges the exit code, while TakeSnapshot and LineEndProblem examine
 * the files a run leaves.
 */
#include "e2e/guarded.h"

#include "support/files.h"

namespace e2e {

namespace fs = std::filesystem;

RunResult RunSlvictorGuarded(const Sandbox& box, const std::vector<std::string>& args, const std::string& date,
                             const std::string& dir, int seconds, const std::string& limits) {
  // The command begins with variable assignments, which timeout would take for a program name; env
  // accepts them. A program that ignores the first signal is killed 5 seconds later.
  std::string cmd = "cd " + ShellQuote((box.dir / dir).string()) + " && timeout -k 5 " + std::to_string(seconds) +
                    " env " + SlvictorCommand(args, date, limits);
  if (limits.empty()) return RunShell(box, cmd);
  // A size limit holds for every file the program writes, its output file
  // too: the output goes through a pipe, the exit code through a file.
  const fs::path rc = box.dir / ".limited-rc";
  RunResult r = RunShell(box, "(" + cmd + "; echo $? > " + ShellQuote(rc.string()) + ") 2>&1 | cat");
  r.exitCode = std::stoi(testsupport::ReadFile(rc));
  fs::remove(rc);
  return r;
}

// RunShell's 1000 + signal also falls under the second test.
bool Crashed(const RunResult& r) { return r.exitCode == TimedOut || r.exitCode >= 128; }

Snapshot TakeSnapshot(const fs::path& dir) {
  Snapshot s;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    s[name] = entry.is_directory() ? "<directory>" : testsupport::ReadFile(entry.path());
  }
  return s;
}

std::string LineEndProblem(const std::string& text, bool openEnd) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return "LF without CR at byte " + std::to_string(i);
    // A CR as the very last byte is reported even when openEnd is set.
    if (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))
      return "CR without LF at byte " + std::to_string(i);
  }
  if (!openEnd && !text.empty() && text.back() != '\n') return "no line end at the end";
  return "";
}

std::string Python() { return fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; }

}  // namespace e2e
