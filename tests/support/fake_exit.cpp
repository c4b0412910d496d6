#include "support/fake_exit.h"

#include "platform/system.h"

namespace {
void ThrowExit(int code) { throw ExitCalled{code}; }
struct InstallHook {
  InstallHook() { platform::SetExitHook(ThrowExit); }
} installHook;
}  // namespace
