"""What the script tests share: collected failures and the tool check."""
import os
import shlex
import shutil
import sys

SKIP = 77  # ctest's SKIP_RETURN_CODE
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def program(path):
    """The words that start a built program: in a build for another machine
    the emulator (SLV_TEST_EMULATOR, which ctest sets) comes first."""
    return shlex.split(os.environ.get("SLV_TEST_EMULATOR", "")) + [path]


def need_tools(*tools):
    """Skips outside CI when a tool is missing; in CI that is a failure."""
    missing = [t for t in tools if shutil.which(t) is None]
    if "faketime" in tools:
        remove_stale_faketime_files()
    if not missing:
        return
    if os.environ.get("CI") == "true":
        sys.exit(f"FAIL: {', '.join(missing)} missing in CI: install the Debian package(s)")
    print(f"SKIP: {', '.join(missing)} not installed")
    sys.exit(SKIP)


def remove_stale_faketime_files():
    """libfaketime's wrapper keeps a semaphore and a shared-memory block in
    /dev/shm named by its process number; one killed (as the crash tests
    kill theirs) leaves them, and a later faketime that gets the same number
    (numbers come round again soon where pid_max is 32768) fails with
    "sem_open: File exists". Those of ended processes go."""
    try:
        names = os.listdir("/dev/shm")
    except OSError:
        return
    for name in names:
        for prefix in ("faketime_shm_", "sem.faketime_sem_"):
            pid = name[len(prefix):] if name.startswith(prefix) else ""
            if not pid.isdigit() or len(pid) > 9:
                continue
            try:
                os.kill(int(pid), 0)
            except ProcessLookupError:
                try:
                    os.remove(os.path.join("/dev/shm", name))
                except OSError:
                    pass
            except OSError:
                pass


def finish(label):
    """Prints the failures and ends the script: 1 when there were any."""
    for message in failures:
        print("FAIL:", message)
    if failures:
        sys.exit(1)
    print(f"ok: {label}")
