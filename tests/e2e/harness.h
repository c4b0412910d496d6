// Runs the built programs in a temporary directory, dated with faketime.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "support/tempdir.h"

namespace e2e {

struct RunResult {
  int exitCode = -1;
  std::string output;  // standard output and standard error
};

// The directory a test builds its game in and runs the programs in. At its
// end every JSON file the programs left in it is validated against its
// JSON Schema (schemas/), a failure of the test where one is not valid.
struct Sandbox : testsupport::TempDir {
  Sandbox() = default;
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;
};
// Validates the JSON files (*.JSON) below dir: the validator's report, ""
// when every one is valid (or there is none).
std::string InvalidJsonFiles(const std::filesystem::path& dir);

// A Friday, a Tuesday: dates the tests run on ("YYYY-MM-DD HH:MM:SS").
constexpr const char* Friday = "2026-12-25 22:05:07";
constexpr const char* Tuesday = "2026-12-22 13:00:00";

// The shell words that start a built program: itself, or, in a build for
// another machine, the emulator (qemu-user, from SLV_TEST_EMULATOR, which
// ctest sets) with it.
std::string ProgramWords(const std::string& program);

// The shell words that start slvictor at a faked date (for scripts that
// start it themselves); `limits` (ulimit, trap) runs in the shell that then
// becomes slvictor.
std::string SlvictorCommand(const std::vector<std::string>& args, const std::string& date = Friday,
                            const std::string& limits = "");
// The same for another program built from the program's layers.
std::string ProgramCommand(const std::string& program, const std::vector<std::string>& args,
                           const std::string& date = Friday, const std::string& limits = "");

// Runs slvictor in dir (relative to the sandbox, "" for its root) at the
// faked date (the clock stands still), with standard input from /dev/null.
RunResult RunSlvictor(const Sandbox& box, const std::vector<std::string>& args, const std::string& date = Friday,
                      const std::string& dir = "");
// Builds a game from a description text into the sandbox folder gameDir.
void BuildGame(const Sandbox& box, const std::string& description, const std::string& gameDir = "GAME");
// Runs any shell command line in the sandbox.
RunResult RunShell(const Sandbox& box, const std::string& commandLine);

// A file of tests/e2e/expected.
std::string Expected(const std::string& name);
std::string ShellQuote(const std::string& text);

bool Contains(const std::string& text, const std::string& part);
// A transcript without its first line ("slvictor 1.3 run at ... in DIR"),
// which names the moment and the directory of the run.
std::string WithoutStartLine(const std::string& output);
// The value column of a trader's line in an ASCII BYCALC bulletin.
std::string ValueColumn(const std::string& bulletin, const std::string& name);
// A grouped value as the 17-character column shows it.
std::string Column(const std::string& grouped);

}  // namespace e2e
