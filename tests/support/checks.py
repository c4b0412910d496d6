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
    if not missing:
        return
    if os.environ.get("CI") == "true":
        sys.exit(f"FAIL: {', '.join(missing)} missing in CI: install the Debian package(s)")
    print(f"SKIP: {', '.join(missing)} not installed")
    sys.exit(SKIP)


def finish(label):
    """Prints the failures and ends the script: 1 when there were any."""
    for message in failures:
        print("FAIL:", message)
    if failures:
        sys.exit(1)
    print(f"ok: {label}")
