// The ranking bulletins, in every form a run makes, and the files of the
// journal bulletins beside them.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "bulletins/forms.h"
#include "bulletins/names.h"
#include "host/datafiles.h"
#include "host/records.h"
#include "platform/files.h"
#include "scoring/ranktable.h"

// One bulletin file; open is false when it was not wanted or could not be
// created, and then it takes no part in the run.
struct Bulletin {
  platform::TextOut out;
  bool open = false;
  std::string fileName;  // DOS spelling, for a report
};
// By IndexOf the form; made and failed count the bulletins written whole
// and those that could not be created or written.
struct BulletinFiles {
  std::array<Bulletin, FormCount> ranking;
  std::array<Bulletin, FormCount> journal;
  int made = 0, failed = 0;
};

struct BulletinNames {
  std::string directory;  // DOS spelling, ends in "\" unless empty
  std::string ranking = DefaultRankingName;
  std::string journal = DefaultJournalName;
};
// The line that names a failed bulletin, and its file with the system's
// reason for the failure below it.
void ReportBulletinFailure(const std::string& line, const std::string& fileName, const platform::Status& failure);
// Creates a bulletin (replaced whole when closed) with the form's head; one
// that cannot be created is reported and counted in failed.
void CreateBulletin(Bulletin& b, const FormRow& row, const std::string& fileName, const char* kind,
                    const std::string& title, int& failed);
std::string BulletinFileName(const std::string& directory, const std::string& baseName, Form form);

extern const std::string BulletinSeparator;

std::string CorpField(const UserRecord& user, Form form);
// start: the column the field starts in, from 1; its padding ends by
// column 79 (FitLastColumn).
std::string ShipField(const ShipRecord& ship, Form form, std::size_t start = 61);
// One ranking line without its line end; appended to out for a writer of
// many lines.
void AppendRankingLine(std::string& out, Form form, RankingMode mode, int counter, const UserRecord& user,
                       const ShipRecord& ship, std::int32_t value);
// The parts of a ranking line that are alike in every form, made once for
// a player's lines in all the forms.
struct RankingLineTexts {
  std::string counter, columns, name, value;  // value: by value only
  bool goodAlignment = true;
  std::uint8_t corpNumber = 0;
  bool byValue = false;
  ShipRecord ship;             // shown unless by value
  std::size_t lastColumn = 0;  // where the value or the ship starts, from 1
};
RankingLineTexts MakeRankingLineTexts(RankingMode mode, int counter, const UserRecord& user, const ShipRecord& ship,
                                      std::int32_t value);
void AppendRankingLine(std::string& out, Form form, const RankingLineTexts& texts);
std::string RankingLine(Form form, RankingMode mode, int counter, const UserRecord& user, const ShipRecord& ship,
                        std::int32_t value);
// The game date, a blank and the time: one stamp for every bulletin of a
// run, so that they agree with each other.
std::string BulletinStamp(const Game& game);
// The separator, credit and separator lines and a blank one that open
// every bulletin.
std::string CreditBlockText(Form form);
// The heading of the ranking bulletins.
std::string RankingTitle(const std::string& stamp);
// The header block of one form, each line with its line end.
std::string RankingHeaderText(Form form, RankingMode mode, bool gameOver, const std::string& stamp);

// Creates the ranking bulletins of every form wanted, and the journal
// bulletins too when journals, each with its first line; a bulletin that
// cannot be created is reported and left out.
void OpenBulletins(BulletinFiles& files, const FormSet& forms, const BulletinNames& names, bool journals,
                   const std::string& stamp);
void WriteRankingHeader(BulletinFiles& files, RankingMode mode, bool gameOver, const std::string& stamp);
// One line for every ranked player of the sorted ranking, best first;
// stops at the first failure of a game file and returns it.
GameFileFailure WriteRankingLines(BulletinFiles& files, const Game& game, const Ranking& ranking, RankingMode mode);
// Bulletins to close, and the words a failure's report names them by.
// Those of a group with tails still lack their form's end, and their
// closing is shown; the others were written whole.
struct BulletinGroup {
  BulletinFiles& files;
  const char* rankingKind;  // "Ranking" for files.ranking
  const char* journalKind;  // "Journal" for files.journal
  bool tails = true;
};
// Ends and closes every open bulletin of the groups together: their
// flushes and renames waited for side by side (a busy disk serves them at
// once), each still renamed only after its own flush; each group counts
// its own in made and failed, and a write that failed is reported (with
// the reason of the last failure among them). The caller flushes the
// directories (platform::FlushRenamedDirectories) once the run's other
// replacements are in place too.
void CloseBulletins(std::span<const BulletinGroup> groups, const FormSet& forms);
