/*
 * Builds shell command lines for the programs under test, runs them inside a sandbox directory and
 * hands back exit code and output. RunSlvictor and BuildGame both end in RunShell, which captures
 * stdout and stderr together through one file in the sandbox, so runs in the same sandbox must
 * follow one another. ProgramCommand puts faketime, optional shell limits and an optional emulator
 * in front of the program. When a sandbox is destroyed, the .JSON files left in it are checked
 * against the schemas, and a bad one fails the test.
 */
#include "e2e/harness.h"

#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "support/files.h"

namespace e2e {

namespace fs = std::filesystem;

// Inside single quotes only the quote itself is special, so it closes the string, adds an escaped
// quote and reopens: it's becomes 'it'\''s'.
std::string ShellQuote(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Drops the first line only when it starts with "slvictor " and holds " run at "; other output
// comes back unchanged, so a comparison still shows it in full.
std::string WithoutStartLine(const std::string& output) {
  if (!output.starts_with("slvictor ") || output.find(" run at ") > output.find('\n')) return output;
  return output.substr(output.find('\n') + 1);
}

std::string ValueColumn(const std::string& bulletin, const std::string& name) {
  // The name is padded to 30 and set between blanks, so "Ann" does not match "Anna". Names may
  // have at most 30 characters.
  std::string key = " " + name + std::string(30 - name.size(), ' ') + " ";
  std::size_t at = bulletin.find(key);
  if (at == std::string::npos) return "<" + name + " not listed>";
  std::size_t start = at + key.size(), end = bulletin.find("\r\n", start);
  return bulletin.substr(start, end - start);
}

std::string Column(const std::string& grouped) { return std::string(17 - grouped.size(), ' ') + grouped; }

std::string Expected(const std::string& name) {
  return testsupport::ReadFile(fs::path(SOURCE_DIR) / "tests/e2e/expected" / name);
}

namespace {

// libfaketime keeps a semaphore and a shared-memory block in /dev/shm named
// by the process number; a process killed (as the crash and signal tests
// kill theirs) leaves them, and a later faketime that gets the same number
// fails with "sem_open: File exists". Those of ended processes go first.
void RemoveStaleFakeTimeFiles() {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/dev/shm", ec)) {
    const std::string name = entry.path().filename().string();
    std::string pid;
    for (const char* prefix : {"faketime_shm_", "sem.faketime_sem_"})
      if (name.starts_with(prefix)) pid = name.substr(std::string(prefix).size());
    // Nine digits at most keep the number within a 32-bit process id.
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos || pid.size() > 9) continue;
    // Signal 0 only asks whether the process exists. EPERM means it does, under another user, so
    // only ESRCH lets the file go.
    if (::kill(static_cast<pid_t>(std::stol(pid)), 0) != 0 && errno == ESRCH) fs::remove(entry.path(), ec);
  }
}

}  // namespace

RunResult RunShell(const Sandbox& box, const std::string& commandLine) {
  RemoveStaleFakeTimeFiles();
  fs::path outFile = box.dir / ".run-output";
  // The parentheses make the redirections cover the whole command line, not just its last command.
  std::string cmd = "cd " + ShellQuote(box.dir.string()) + " && (" + commandLine + ") > " +
                    ShellQuote(outFile.string()) + " 2>&1 < /dev/null";
  int status = std::system(cmd.c_str());
  RunResult r;
  // A shell that itself died by a signal gives 1000 + signal, apart from the 128 + signal it
  // reports for a command it ran.
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  r.output = testsupport::ReadFile(outFile);
  fs::remove(outFile);
  return r;
}

std::string ProgramWords(const std::string& program) {
  const char* emulator = std::getenv("SLV_TEST_EMULATOR");
  // The emulator stays unquoted so that it can bring arguments of its own.
  if (emulator == nullptr || *emulator == '\0') return ShellQuote(program);
  return std::string(emulator) + " " + ShellQuote(program);
}

std::string SlvictorCommand(const std::vector<std::string>& args, const std::string& date, const std::string& limits) {
  return ProgramCommand(SLVICTOR_BIN, args, date, limits);
}

std::string ProgramCommand(const std::string& program, const std::vector<std::string>& args, const std::string& date,
                           const std::string& limits) {
  // Symbolizing a sanitizer report under faketime's preload can abort the
  // report itself; unsymbolized it still says what went wrong.
  std::string cmd =
      "ASAN_OPTIONS=\"${ASAN_OPTIONS:-}:symbolize=0\" DONT_FAKE_MONOTONIC=1 faketime -f " + ShellQuote(date) + " ";
  // The program becomes $0 and its arguments "$@", so exec replaces bash and the limits apply to
  // the program but not to faketime. The text must lead into a command, as one ending in "&&"
  // does.
  if (!limits.empty()) cmd += "bash -c " + ShellQuote(limits + " exec \"$0\" \"$@\"") + " ";
  cmd += ProgramWords(program);
  for (const auto& a : args) {
    cmd += ' ';
    cmd += ShellQuote(a);
  }
  return cmd;
}

RunResult RunSlvictor(const Sandbox& box, const std::vector<std::string>& args, const std::string& date,
                      const std::string& dir) {
  return RunShell(box, "cd " + ShellQuote((box.dir / dir).string()) + " && " + SlvictorCommand(args, date));
}

std::string InvalidJsonFiles(const fs::path& dir) {
  std::string files;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file() && it->path().extension() == ".JSON") files += " " + ShellQuote(it->path().string());
  // Sandboxes without .JSON files skip the cost of starting python.
  if (files.empty()) return {};
  const fs::path source(SOURCE_DIR);
  const std::string command = "python3 " + ShellQuote((source / "tests/support/validate_json.py").string()) + " " +
                              ShellQuote((source / "schemas").string()) + files + " 2>&1";
  std::string report;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) report.append(buffer, n);
    const int status = ::pclose(pipe);
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code == 0 || code == 77) return {};  // valid, or no validator outside CI
    return report.empty() ? "the validator ended with " + std::to_string(code) : report;
  }
  return "the validator could not be started";
}

Sandbox::~Sandbox() {
  const std::string invalid = InvalidJsonFiles(dir);
  if (!invalid.empty()) ADD_FAILURE() << "JSON files not valid by their schemas:\n" << invalid;
}

void BuildGame(const Sandbox& box, const std::string& description, const std::string& gameDir) {
  testsupport::WriteFile(box.dir / ".game.txt", description);
  RunResult r = RunShell(box, ProgramWords(SLGAME_BIN) + " build .game.txt " + ShellQuote(gameDir));
  // Removed before the exit code is looked at, so a failed build leaves no description file behind
  // either.
  fs::remove(box.dir / ".game.txt");
  if (r.exitCode != 0) throw std::runtime_error("slgame build failed: " + r.output);
}

}  // namespace e2e
