/*
 * Writes a run's results as JSON, one file for each kind of bulletin. The ranking, movers and hall
 * of fame are built from what KeepHistory left in the RunInHistory, so it has to run first, while
 * the journal is read from the game again. An output file that fails is reported and counted and
 * the others still go on, but a failed game file ends the work at once.
 */
#include "run/jsonfiles.h"

#include "bulletins/files.h"
#include "bulletins/json.h"
#include "console/report.h"
#include "platform/files.h"
#include "run/optiontable.h"

namespace run {

namespace {

// A kind's JSON file, replaced whole; a failure is reported and counted.
void WriteJsonFile(const RunSettings& settings, bulletins::BulletinKind kind, const std::string& text, int& made,
                   int& failed) {
  const std::string fileName = settings.bulletinDir + BaseNameOf(settings, kind) + ".JSON";
  const std::string noun = bulletins::KindOf(kind).noun;
  platform::TextOut out;
  if (const platform::Status created = platform::CreateTextOut(fileName, out, platform::TextOutMode::ReplaceWhole)) {
    ++failed;
    bulletins::ReportBulletinFailure("ERROR: Unable to create JSON " + noun + " file.", fileName, created);
    return;
  }
  // The write is judged at the close below, so a file counts as made only once it has closed
  // without a failure.
  platform::WriteText(out, text);
  if (const platform::Status closed = platform::CloseTextOut(out)) {
    ++failed;
    bulletins::ReportBulletinFailure("ERROR: Unable to write JSON " + noun + " file.", fileName, closed);
    return;
  }
  ++made;
}

}  // namespace

host::GameFileFailure WriteJsonFiles(const RunInHistory& history, host::Game& game, const RunSettings& settings,
                                     const std::string& stamp, int& made, int& failed) {
  const char* mode = ModeName(settings.rankingMode);
  if (!settings.jsonWanted) return {};
  console::ProgressLine(1, "Writing JSON files...");
  WriteJsonFile(settings, bulletins::BulletinKind::Ranking, bulletins::RankingJson(history.run, stamp), made, failed);
  if (settings.journalWanted) {
    std::string journal;
    // A failure here also skips the movers and hall of fame; the ranking file, already written,
    // stays counted.
    if (host::GameFileFailure failure =
            bulletins::JournalJson(game, history.run.when, stamp, settings.journalLines, journal))
      return failure;
    WriteJsonFile(settings, bulletins::BulletinKind::Journal, journal, made, failed);
  }
  // An unrecorded run has no movers or hall of fame to show, which is no failure of the game's
  // files.
  if (!history.outcome.recorded) return {};
  WriteJsonFile(settings, bulletins::BulletinKind::Movers,
                bulletins::MoversJson(history.outcome.movers, mode, history.run.when, stamp), made, failed);
  WriteJsonFile(settings, bulletins::BulletinKind::HallOfFame,
                bulletins::HallOfFameJson(history.outcome.hall, history.run.when, stamp), made, failed);
  return {};
}

}  // namespace run
