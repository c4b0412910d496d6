// Another user who may write a directory, exchanging two of its names
// again and again (renameat2 RENAME_EXCHANGE), for the link race tests:
//   swaplinks A B STOP READY
// READY is made after the first exchange, so that a test can wait for it;
// the exchanges go on until STOP exists (or ten minutes have passed).
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: swaplinks A B STOP READY\n");
    return 2;
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(10);
  for (long n = 0;; ++n) {
    if (::syscall(SYS_renameat2, AT_FDCWD, argv[1], AT_FDCWD, argv[2], RENAME_EXCHANGE) != 0) {
      std::perror("renameat2");
      return 1;
    }
    if (n == 0) ::close(::open(argv[4], O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    // Looked at now and then only, so that the exchanges come fast.
    if (n % 4096 == 0 && (::access(argv[3], F_OK) == 0 || std::chrono::steady_clock::now() > end)) return 0;
  }
}
