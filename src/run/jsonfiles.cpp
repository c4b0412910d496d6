#include "run/jsonfiles.h"

#include "bulletins/files.h"
#include "bulletins/json.h"
#include "console/report.h"
#include "platform/files.h"
#include "run/optiontable.h"

namespace run {

namespace {

// A whole file of text, replaced whole; a failure is reported and counted.
void WriteWholeFile(const std::string& fileName, const char* kind, const std::string& text, int& made, int& failed) {
  platform::TextOut out;
  if (const platform::Status created = platform::CreateTextOut(fileName, out, platform::TextOutMode::ReplaceWhole)) {
    ++failed;
    bulletins::ReportBulletinFailure(std::string("ERROR: Unable to create JSON ") + kind + " file.", fileName, created);
    return;
  }
  platform::WriteText(out, text);
  if (const platform::Status closed = platform::CloseTextOut(out)) {
    ++failed;
    bulletins::ReportBulletinFailure(std::string("ERROR: Unable to write JSON ") + kind + " file.", fileName, closed);
    return;
  }
  ++made;
}

std::string JsonName(const RunSettings& settings, const std::string& baseName) {
  return settings.bulletinDir + baseName + ".JSON";
}

}  // namespace

host::GameFileFailure WriteJsonFiles(const RunInHistory& history, host::Game& game, const RunSettings& settings,
                                     const std::string& stamp, int& made, int& failed) {
  const char* mode = ModeName(settings.rankingMode);
  if (!settings.jsonWanted) return {};
  console::ProgressLine(1, "Writing JSON files...");
  WriteWholeFile(JsonName(settings, settings.bulletinName), "Ranking", bulletins::RankingJson(history.run, stamp), made,
                 failed);
  if (settings.journalWanted) {
    std::string journal;
    if (host::GameFileFailure failure =
            bulletins::JournalJson(game, history.run.when, stamp, settings.journalLines, journal))
      return failure;
    WriteWholeFile(JsonName(settings, settings.journalName), "Journal", journal, made, failed);
  }
  if (!history.outcome.recorded) return {};
  WriteWholeFile(JsonName(settings, settings.moversName), "Movers",
                 bulletins::MoversJson(history.outcome.movers, mode, history.run.when, stamp), made, failed);
  WriteWholeFile(JsonName(settings, settings.fameName), "Hall of Fame",
                 bulletins::HallOfFameJson(history.outcome.hall, history.run.when, stamp), made, failed);
  return {};
}

}  // namespace run
