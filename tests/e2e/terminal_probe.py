#!/usr/bin/env python3
"""Runs a program the way a Sysop's batch file or terminal would, and reports
what it did to the terminal and to its break signals.

  terminal_probe.py pty OUT [--keys] [--deleted-cwd] -- PROGRAM ARGS...
      Runs PROGRAM with a new pseudo-terminal as its controlling terminal
      (stdin, stdout and stderr). The terminal starts in an unusual mode
      (interrupt key Ctrl-X, no echoctl) so that a program that sets a
      "sane" mode instead of restoring the old one shows. With --keys a key
      is typed every 100 ms (for the help screen's pauses), in turn the
      interrupt key, the quit key and a letter. --deleted-cwd
      starts it in a directory that has been removed.
  terminal_probe.py signals OUT -- PROGRAM ARGS...
      Runs PROGRAM with output to OUT. PROGRAM stops itself (SIGSTOP) at
      known points of its work (crashrun stop:...); at each stop met while it
      makes its bulletins, SIGINT and SIGQUIT are sent; then it goes on
      (SIGCONT). The stops, not the machine's speed, decide when.

Prints "exit=N" (-N for a death by signal N), then for pty "termios=same"
or "termios=changed ...", and "ignored=yes|no|unseen": whether SIGINT and
SIGQUIT were both ignored in any sample taken while the program ran; for signals
"stops=N", the stops met, and "delivered=N", those in which both signals
were sent mid-run.
The program's output is written to OUT.
"""
import fcntl
import os
import select
import signal
import sys
import tempfile
import termios
import time

LIMIT = 30.0
INT_QUIT = (1 << (signal.SIGINT - 1)) | (1 << (signal.SIGQUIT - 1))
KEYS = [b"\x18", b"\x1c", b"x"]  # the terminal's interrupt key, its quit key, a plain key


def leaf(pid):
    """The innermost descendant (a wrapper such as faketime runs the
    program as its child)."""
    while True:
        try:
            with open(f"/proc/{pid}/task/{pid}/children") as f:
                children = f.read().split()
        except OSError:
            return pid
        if not children:
            return pid
        pid = int(children[0])


def status(pid):
    fields = {}
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                key, _, value = line.partition(":")
                fields[key] = value.strip()
    except OSError:
        pass
    return fields


def exit_code(status_word):
    if os.WIFSIGNALED(status_word):
        return -os.WTERMSIG(status_word)
    return os.WEXITSTATUS(status_word)


def run_pty(out_path, keys, deleted_cwd, argv):
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, b"\x19\x00\x50\x00\x00\x00\x00\x00")  # 25 rows, 80 columns
    mode = termios.tcgetattr(slave)
    mode[6][termios.VINTR] = b"\x18"
    mode[3] &= ~termios.ECHOCTL
    termios.tcsetattr(slave, termios.TCSANOW, mode)
    before = termios.tcgetattr(slave)
    gone = tempfile.mkdtemp() if deleted_cwd else None

    pid = os.fork()
    if pid == 0:
        try:
            os.setsid()
            fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
            for fd in (0, 1, 2):
                os.dup2(slave, fd)
            os.close(master)
            os.close(slave)
            signal.signal(signal.SIGINT, signal.SIG_DFL)
            signal.signal(signal.SIGQUIT, signal.SIG_DFL)
            if gone:
                os.chdir(gone)
                os.rmdir(gone)
            os.execvp(argv[0], argv)
        finally:
            os._exit(127)

    output = bytearray()
    typed = 0
    ignored = "unseen"
    start = last_key = time.monotonic()
    code = None
    while code is None:
        ready, _, _ = select.select([master], [], [], 0.02)
        if ready:
            try:
                output += os.read(master, 65536)
            except OSError:
                pass
        fields = status(leaf(pid))
        if fields.get("State", "Z")[:1] in "RSD":
            both = (int(fields.get("SigIgn", "0"), 16) & INT_QUIT) == INT_QUIT
            ignored = "yes" if both or ignored == "yes" else "no"
        now = time.monotonic()
        if keys and now - last_key > 0.1:
            # The interrupt and quit keys too: they must not end the program.
            os.write(master, KEYS[typed % len(KEYS)])
            typed += 1
            last_key = now
        if now - start > LIMIT:
            os.kill(pid, signal.SIGKILL)
        done, word = os.waitpid(pid, os.WNOHANG)
        if done:
            code = exit_code(word)
    while True:
        ready, _, _ = select.select([master], [], [], 0.05)
        if not ready:
            break
        try:
            chunk = os.read(master, 65536)
        except OSError:
            break
        if not chunk:
            break
        output += chunk
    after = termios.tcgetattr(slave)
    with open(out_path, "wb") as f:
        f.write(output)
    print(f"exit={code}")
    if before == after:
        print("termios=same")
    else:
        names = ["iflag", "oflag", "cflag", "lflag", "ispeed", "ospeed", "cc"]
        diff = [n for n, a, b in zip(names, before, after) if a != b]
        print("termios=changed " + ",".join(diff))
    print(f"ignored={ignored}")


def state(pid):
    return status(pid).get("State", "Z")[:1]


def run_signals(out_path, argv):
    with open(out_path, "wb") as out:
        pid = os.fork()
        if pid == 0:
            os.dup2(out.fileno(), 1)
            os.dup2(out.fileno(), 2)
            devnull = os.open(os.devnull, os.O_RDONLY)
            os.dup2(devnull, 0)
            signal.signal(signal.SIGINT, signal.SIG_DFL)
            signal.signal(signal.SIGQUIT, signal.SIG_DFL)
            os.execvp(argv[0], argv)
    delivered = stops = 0
    start = time.monotonic()
    code = None
    while code is None:
        target = leaf(pid)
        # The program stopped itself: the wrappers (a shell, faketime) do not.
        if state(target) == "T":
            stops += 1
            with open(out_path, "rb") as f:
                text = f.read()
            # Mid-run: collecting players, writing bulletins and journals.
            if b"Reading and Calculating User Values" in text and b"Closing" not in text:
                os.kill(target, signal.SIGINT)
                os.kill(target, signal.SIGQUIT)
                delivered += 1
            os.kill(target, signal.SIGCONT)
            # SIGCONT wakes a stopped process before kill() returns.
        if time.monotonic() - start > LIMIT:
            os.kill(pid, signal.SIGKILL)
        done, word = os.waitpid(pid, os.WNOHANG)
        if done:
            code = exit_code(word)
        else:
            time.sleep(0.001)
    print(f"exit={code}")
    print(f"stops={stops}")
    print(f"delivered={delivered}")


def main():
    args = sys.argv[1:]
    split = args.index("--")
    options, argv = args[:split], args[split + 1:]
    mode, out_path = options[0], options[1]
    if mode == "pty":
        run_pty(out_path, "--keys" in options, "--deleted-cwd" in options, argv)
    else:
        run_signals(out_path, argv)


if __name__ == "__main__":
    main()
