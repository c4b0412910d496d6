#include "run/usage.h"

#include <cstring>

#include "bulletins/forms.h"
#include "platform/system.h"
#include "run/run.h"
#include "util/text.h"

namespace {

std::string OptionLine(const std::string& option, const std::string& text) {
  return "  " + PadText(option, 20, true) + " " + text + "\n";
}

}  // namespace

std::string UsageText() {
  std::string text =
      "Usage: slvictor [option...]\n"
      "       slvictor @PARAMFILE\n"
      "Writes the ranking and journal bulletins of a Star Lanes 3000 game.\n"
      "Options start with / or - and are read in any case; a value follows a colon.\n\n";
  text += OptionLine("/DP:path", "directory of the game's data files (default: here)");
  text += OptionLine("/DAY[:days]", "days to make bulletins: 1-7 (Sunday-Saturday), R at random, A always");
  for (const FormRow& row : FormTable) {
    text += OptionLine(
        std::string("/") + row.option,
        row.bulletins + (*row.extension ? std::string(" (") + row.extension + ")" : std::string(" (no extension)")));
  }
  text += OptionLine("/JOURNAL", "journal bulletins of the game's daily log too");
  text += OptionLine("/MODE:mode", "BYRANK (default), BYTITLE or BYCALC (weights in SLVICTOR.VAL)");
  text += OptionLine("/ENDBYDATE:date", "the game is over from this date on");
  text += OptionLine("/ENDBYSCORE:score", "with BYCALC, the game is over when a player reaches the score");
  text += OptionLine("/SENDMSG", "when the game is over, a message to every player");
  text += OptionLine("/BLTNAME:name", "base name of the ranking bulletins, upper-cased (SLX1BULL)");
  text += OptionLine("/JNLNAME:name", "base name of the journal bulletins, upper-cased (SLX1JRNL)");
  text += OptionLine("/BLTDIR:path", "directory of the bulletins (default: here)");
  text += OptionLine("/JLINES:lines", "most lines of a journal bulletin (32767)");
  text += OptionLine("/HISTORY[:file]", "keep every run in a history database (SLHIST.DB), with the");
  text += OptionLine("", "movers (SLX1MOVE) and hall of fame (SLX1FAME) bulletins");
  text += OptionLine("/MOVNAME:name", "base name of the movers bulletins, upper-cased (SLX1MOVE)");
  text += OptionLine("/FAMENAME:name", "base name of the hall-of-fame bulletins, upper-cased (SLX1FAME)");
  text += OptionLine("/JSON", "the ranking and journal (and the history's) as JSON files too");
  text += OptionLine("/?, /H, /HELP", "the help screen");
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

bool PrintLinuxInformation(int argc, const char* const* argv) {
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
