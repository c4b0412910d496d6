// The one start-up every target shares, run by libFuzzer before the first input.
#include "support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartUp();
  return 0;
}
