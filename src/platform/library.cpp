// The door's judgement of a file a library opens by name itself: the order
// of the checks is the same on every system, the checks are the backend's.
#include <span>
#include <string>
#include <string_view>

#include "platform/backend.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace platform {

Status JudgeLibraryFile(const std::string& hostPath, std::span<const std::string_view> companionSuffixes,
                        std::string& judged, std::string& why, Links links) {
  judged.clear();
  why.clear();
  std::string path;
  if (const Status code = backend::LibraryTarget(hostPath, links, path, why); code != 0) return code;
  if (const Status code = backend::JudgeLibraryName(path, "it", why); code != 0) return code;
  const std::string base = path.substr(path.find_last_of("/\\") + 1);
  for (const std::string_view suffix : companionSuffixes) {
    const std::string companion = base + std::string(suffix);
    if (const Status code = backend::JudgeLibraryName(path + std::string(suffix), companion, why); code != 0)
      return code;
  }
  // Made only once all of them are judged: a refused name leaves nothing new.
  const Status created = backend::CreateLibraryFile(path);
  if (created != 0 && created != dos::FileExists) {
    why = ReasonOf(created);
    return created;
  }
  // One put in its place meanwhile is judged as well.
  if (created == dos::FileExists)
    if (const Status again = backend::JudgeLibraryName(path, "it", why); again != 0) return again;
  judged = path;
  return 0;
}

}  // namespace platform
