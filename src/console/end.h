// The one way the program ends: the steps registered for every end, then
// break handling and the terminal restored, then exit with the code.
#pragma once

namespace console {

[[noreturn]] void EndProgram(int code);
// A step of a layer above that every end of the program takes first, in
// the order given (the run's lock is released so), each once however often
// it is given; it prints nothing and cannot change the exit code.
void AtProgramEnd(void (*step)());

}  // namespace console
