#include "run/usage.h"

#include <cstring>

#include "bulletins/forms.h"
#include "platform/system.h"
#include "run/optiontable.h"
#include "run/run.h"
#include "util/text.h"

namespace run {

namespace {

std::string OptionLine(const std::string& option, const std::string& text) {
  return "  " + util::PadText(option, 20, true) + " " + text + "\n";
}

}  // namespace

std::string UsageText() {
  std::string text =
      "Usage: slvictor [option...]\n"
      "       slvictor @PARAMFILE\n"
      "Writes the ranking and journal bulletins of a Star Lanes 3000 game.\n"
      "Options start with / or - and are read in any case; a value follows a colon.\n\n";
  for (const OptionRow& option : OptionTable()) {
    if (option.usageShown.empty()) continue;
    text += OptionLine(option.usageShown, option.usage);
    if (!option.usageMore.empty()) text += OptionLine("", option.usageMore);
    if (!option.formsFollow) continue;
    for (const bulletins::FormRow& row : bulletins::FormTable) {
      text += OptionLine(
          std::string("/") + row.option,
          row.bulletins + (*row.extension ? std::string(" (") + row.extension + ")" : std::string(" (no extension)")));
    }
  }
  text += OptionLine("--help, --version", "this summary, the version");
  text +=
      "\nExit status: 0 done (also: not a run day, locked by another node for less\n"
      "than an hour); 1 the game is over (or the daily log could not be read);\n"
      "2, 4, 5, 7, 8, 9, 11 a failed game file; 64 an option error, no bulletin form\n"
      "or no parameter file; 73 a bulletin could not be made or written; 75 a lock\n"
      "older than an hour that no run here may take over; 78 SLVICTOR.VAL exists\n"
      "but cannot be read (no ranking by value made); 99 SLCFIG.DAT unreadable;\n"
      "other: the lock file (a DOS error number).\n"
      "Errors and warnings go to standard error when standard output is no terminal.\n\n"
      "Full reference: man slvictor\n";
  return text;
}

std::string VersionText() {
  return std::string("slvictor ") + SLV_VERSION + " (" + ProgramName + " " + ProgramVersion + ")\n" +
         "Copyright (c) 2026 the slvictor authors. MIT License.\n";
}

bool PrintUsageOrVersion(int argc, const char* const* argv) {
  for (int k = 1; k < argc; ++k) {
    if (argv[k] == nullptr) continue;
    if (std::strcmp(argv[k], "--help") == 0) {
      platform::WriteStandardOutput(UsageText().c_str());
      return true;
    }
    if (std::strcmp(argv[k], "--version") == 0) {
      platform::WriteStandardOutput(VersionText().c_str());
      return true;
    }
  }
  return false;
}

}  // namespace run
