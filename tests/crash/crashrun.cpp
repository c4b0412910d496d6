// slvictor with its system calls counted, for the crash and signal tests:
//   crashrun N [options...]
// runs the program with the options and ends the process at once, as a kill
// would (SIGKILL: no exit handler, no flush), at its Nth system call through
// the platform's table; with N = 0 it runs to the end and prints
// "calls=COUNT" on standard error.
//   crashrun stop:N1,N2,... [options...]
// stops the process (SIGSTOP) at each of those calls instead, so that a
// test meets the run at known points of its work, whatever the machine's
// speed, and lets it go on with SIGCONT.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/posix/syscalls.h"
#include "run/run.h"

namespace {

// Atomic: the flushes of several bulletins are waited for in threads.
long limit = 0;
std::vector<long> stops;  // ascending
std::atomic<long> calls{0};
platform::SysCalls real;

void Count() {
  const long call = ++calls;
  if (call == limit) ::kill(::getpid(), SIGKILL);
  if (std::binary_search(stops.begin(), stops.end(), call)) ::kill(::getpid(), SIGSTOP);
}

// "stop:N1,N2,...": the calls to stop at.
std::vector<long> StopsOf(const std::string& word) {
  std::vector<long> points;
  for (std::size_t at = word.find(':'); at != std::string::npos; at = word.find(',', at + 1))
    points.push_back(std::atol(word.c_str() + at + 1));
  std::sort(points.begin(), points.end());
  return points;
}

template <typename Pointer>
struct Counted;
template <typename R, typename... A>
struct Counted<R (*)(A...)> {
  template <auto Member>
  static R Call(A... a) {
    Count();
    return (real.*Member)(a...);
  }
};

#define COUNT(name) (platform::sys.name = &Counted<decltype(platform::SysCalls::name)>::Call<&platform::SysCalls::name>)

void PrintCount() {
  const std::string text = "calls=" + std::to_string(calls) + "\n";
  [[maybe_unused]] ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: crashrun N|stop:N1,N2,... [options...]\n");
    return 2;
  }
  const std::string first = argv[1];
  if (first.starts_with("stop:"))
    stops = StopsOf(first);
  else
    limit = std::atol(argv[1]);
  real = platform::sys;
  COUNT(open);
  COUNT(close);
  COUNT(read);
  COUNT(write);
  COUNT(pread);
  COUNT(lseek);
  COUNT(fstat);
  COUNT(stat);
  COUNT(unlink);
  COUNT(rename);
  COUNT(fsync);
  COUNT(sync_file_range);
  COUNT(fchmod);
  COUNT(opendir);
  COUNT(readdir);
  COUNT(closedir);
  COUNT(pwrite);
  COUNT(fcntl);
  COUNT(poll);
  COUNT(ftruncate);
  COUNT(fchown);
  COUNT(flock);
  COUNT(link);
  COUNT(geteuid);
  COUNT(lstat);
  COUNT(openat);
  COUNT(fstatat);
  COUNT(readlinkat);
  COUNT(realpath);
  COUNT(readlink);
  COUNT(faccessat);
  COUNT(getrandom);
  COUNT(gethostname);
  COUNT(getpid);
  COUNT(getcwd);
  COUNT(kill);
  COUNT(getpwuid_r);
  COUNT(clock_gettime);
  COUNT(nanosleep);
  COUNT(isatty);
  COUNT(tcgetattr);
  COUNT(tcsetattr);
  COUNT(winsize);
  COUNT(sigaction);
  static_assert(sizeof(platform::SysCalls) == 44 * sizeof(void*), "every system call of the table is counted");
  if (limit == 0 && stops.empty()) std::atexit(PrintCount);
  argv[1] = argv[0];
  return run::RunProgram(argc - 1, argv + 1);
}
