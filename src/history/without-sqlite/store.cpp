// The history of a build for a machine that Debian gives no SQLite for
// here (s390x): every run with /HISTORY reports that it cannot keep one,
// and its usual bulletins are made as ever.
#include "history/store.h"

namespace history {

HistoryOutcome RecordRun(const std::string& /*hostPath*/, const HistoryRun& /*run*/, int /*busyMilliseconds*/) {
  HistoryOutcome outcome;
  outcome.problem = "this slvictor was built without SQLite, so it keeps no history";
  return outcome;
}

}  // namespace history
