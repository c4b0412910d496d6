// The bulletin files of a run: every kind of bulletin, where each is
// created and how they are all closed together.
//
// Adding a kind: a value of BulletinKind and its row in BulletinKindTable;
// its writer fills the open bulletins of its kind.
#pragma once
#include <array>
#include <cstddef>
#include <span>
#include <string>

#include "bulletins/forms.h"
#include "host/datafiles.h"
#include "platform/files.h"
#include "util/table.h"

namespace bulletins {

// In the order a run closes them, form by form.
enum class BulletinKind { Ranking, Journal, Movers, HallOfFame };
constexpr std::size_t IndexOf(BulletinKind kind) { return static_cast<std::size_t>(kind); }

struct BulletinKindRow {
  BulletinKind kind = BulletinKind::Ranking;
  const char* noun = "";      // in the reports: "ERROR: Unable to create ASCII Ranking bulletin."
  const char* baseName = "";  // of its files unless an option names them otherwise
  const char* jsonKind = "";  // the "kind" of its JSON file
  // Written whole with its form's head and tail and sent ahead to the disk
  // (SendWholeBulletin): its closing adds nothing.
  bool sentWhole = false;
};

// One row per kind, at the index of its kind.
inline constexpr auto BulletinKindTable = std::to_array<BulletinKindRow>({
    {.kind = BulletinKind::Ranking, .noun = "Ranking", .baseName = "SLX1BULL", .jsonKind = "ranking"},
    {.kind = BulletinKind::Journal, .noun = "Journal", .baseName = "SLX1JRNL", .jsonKind = "journal"},
    {.kind = BulletinKind::Movers, .noun = "Movers", .baseName = "SLX1MOVE", .jsonKind = "movers", .sentWhole = true},
    {.kind = BulletinKind::HallOfFame,
     .noun = "Hall of Fame",
     .baseName = "SLX1FAME",
     .jsonKind = "halloffame",
     .sentWhole = true},
});
constexpr std::size_t BulletinKindCount = BulletinKindTable.size();
static_assert(util::RowsStandAtTheirIndex(BulletinKindTable, &BulletinKindRow::kind),
              "every row of BulletinKindTable stands at the index of its kind");

constexpr const BulletinKindRow& KindOf(BulletinKind kind) { return BulletinKindTable[IndexOf(kind)]; }

// One bulletin file; open is false when it was not wanted or could not be
// created, and then it takes no part in the run.
struct Bulletin {
  platform::TextOut out;
  bool open = false;
  std::string fileName;  // DOS spelling, for a report
};
// Every bulletin of a run, by kind and form (BulletinOf); made and failed
// count the bulletins written whole and those that could not be created or
// written.
struct BulletinFiles {
  std::array<std::array<Bulletin, FormCount>, BulletinKindCount> bulletins;
  int made = 0, failed = 0;
};
inline Bulletin& BulletinOf(BulletinFiles& files, BulletinKind kind, Form form) {
  return files.bulletins[IndexOf(kind)][IndexOf(form)];
}

// Each kind's base name, by kind: the table's unless an option names one.
using BaseNames = std::array<std::string, BulletinKindCount>;
BaseNames DefaultBaseNames();
// Where a run's bulletins go: their directory and each kind's base name.
struct BulletinNames {
  std::string directory;  // DOS spelling, ends in "\" unless empty
  BaseNames baseNames;
};
std::string BulletinFileName(const BulletinNames& names, BulletinKind kind, Form form);

// The line that names a failed bulletin, and its file with the system's
// reason for the failure below it.
void ReportBulletinFailure(const std::string& line, const std::string& fileName, const platform::Status& failure);
// Creates a bulletin (replaced whole when closed) with the form's head; one
// that cannot be created is reported and counted in failed.
void CreateBulletin(BulletinFiles& files, BulletinKind kind, const FormRow& row, const std::string& fileName,
                    const std::string& title);
// A kind of bulletin to open, and the heading its form's head gives it.
struct BulletinOpening {
  BulletinKind kind;
  std::string title;
};
// Creates the bulletins of each kind given in every form wanted, form by
// form, each with its form's head; one that cannot be created is reported
// and left out.
void OpenBulletins(BulletinFiles& files, const FormSet& forms, const BulletinNames& names,
                   std::span<const BulletinOpening> kinds);
// Creates a bulletin of a kind sent whole: text holds it all, its form's
// head and tail too. It is sent ahead to the disk while the run's other
// bulletins are still open; CloseBulletins puts it in place with them.
void SendWholeBulletin(BulletinFiles& files, BulletinKind kind, const FormRow& row, const std::string& fileName,
                       const std::string& text);

extern const std::string BulletinSeparator;
// The game date, a blank and the time: one stamp for every bulletin of a
// run, so that they agree with each other.
std::string BulletinStamp(const host::Game& game);
// The separator, credit and separator lines and a blank one that open
// every bulletin.
std::string CreditBlockText(Form form);

// Ends and closes every open bulletin of the run together: their flushes
// and renames waited for side by side (a busy disk serves them at once),
// each still renamed only after its own flush; the kinds not sent whole get
// their form's tail first. Each is counted in made or failed, and a write
// that failed is reported with the reason of its own failure. The caller
// flushes the directories (platform::FlushRenamedDirectories) once the
// run's other replacements are in place too.
void CloseBulletins(BulletinFiles& files, const FormSet& forms);

}  // namespace bulletins
