// The one way the program ends: restore break handling and the terminal,
// then exit with the code.
#pragma once

[[noreturn]] void EndProgram(int code);
