// Tests see the program's end as an exception instead of a process exit.
#pragma once

struct ExitCalled {
  int code;
};
