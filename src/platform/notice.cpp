// The notices of the file calls, the same on every backend.
#include <string>

#include "platform/backend.h"
#include "platform/files.h"
#include "platform/system.h"

namespace platform {

namespace {

NoticeHook noticeHook = nullptr;

}  // namespace

void SetNoticeHook(NoticeHook hook) { noticeHook = hook; }

void backend::Notice(const std::string& text) {
  if (noticeHook != nullptr)
    noticeHook(text);
  else
    WriteStandardError((text + "\n").c_str());
}

}  // namespace platform
