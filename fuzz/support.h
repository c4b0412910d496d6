// What every fuzz target shares: the program's end as an exception, a
// private working directory for the files the program writes, and checks
// that stop the run with a message.
#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/screen.h"
#include "platform/system.h"

namespace fuzz {

struct ProgramEnded {
  int code;
};

inline void ThrowOnExit(int code) { throw ProgramEnded{code}; }

// Run once from LLVMFuzzerInitialize: the program's end throws, there is
// no terminal, and the model screen is never drawn.
inline void StartUp() {
  platform::SetExitHook(ThrowOnExit);
  if (std::freopen("/dev/null", "r", stdin) == nullptr) std::abort();
  platform::ScreenStartUpWith(platform::ScreenOutput::None);
}

// The program writes its own files ("SLVICTOR.VAL", "ENDGAME.$$$") into
// the current directory: while one of these lives, that is a private
// scratch directory, so a run never touches the files where it was started
// (and the fuzzer's own relative paths keep working outside it).
class InScratchDirectory {
 public:
  InScratchDirectory() {
    static char dir[] = "/tmp/slv-fuzz-XXXXXX";
    static const bool made = [] {
      if (::mkdtemp(dir) == nullptr) std::abort();
      std::atexit([] { std::filesystem::remove_all(dir); });
      return true;
    }();
    home_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (!made || home_ < 0 || ::chdir(dir) != 0) std::abort();
  }
  ~InScratchDirectory() {
    if (::fchdir(home_) != 0) std::abort();
    ::close(home_);
  }
  InScratchDirectory(const InScratchDirectory&) = delete;
  InScratchDirectory& operator=(const InScratchDirectory&) = delete;

 private:
  int home_ = -1;
};

// Bytes as C escapes, for messages.
inline std::string Shown(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c >= 32 && c < 127 && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  return out;
}

[[noreturn]] inline void Fail(const char* what, const std::string& detail = {}) {
  std::fprintf(stderr, "property failed: %s %s\n", what, detail.c_str());
  std::abort();
}

}  // namespace fuzz

// Stops the run when ok is false; the message and its detail are only
// built then, so checks in loops cost nothing.
#define FUZZ_CHECK(ok, ...) ((ok) ? void() : ::fuzz::Fail(__VA_ARGS__))
