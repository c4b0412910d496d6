// The ranking bulletins in ASCII, ANSI and @-code form, and the generator
// that makes every requested bulletin in one pass.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "host/records.h"
#include "platform/files.h"
#include "run/settings.h"

enum class BulletinForm { Ascii = 1, Ansi = 2, AtCode = 3 };

// One bulletin file; open is false when it was not wanted or could not be
// created, and then it takes no part in the run.
struct Bulletin {
  platform::TextOut out;
  bool open = false;
};
// Indexed by form - 1.
struct BulletinFiles {
  std::array<Bulletin, 3> ranking;
  std::array<Bulletin, 3> journal;
};
Bulletin& RankingFile(BulletinFiles& files, BulletinForm form);
Bulletin& JournalFile(BulletinFiles& files, BulletinForm form);

extern const std::string BulletinSeparator;

// The @-code forms use Settings.atCodeDialect.
std::string CorpField(const UserRecord& user, BulletinForm form);
std::string ShipField(const ShipRecord& ship, BulletinForm form);
// One ranking line without its line end; appended to out for a writer of
// many lines.
void AppendRankingLine(std::string& out, BulletinForm form, RankingMode mode, int counter, const UserRecord& user,
                       const ShipRecord& ship, std::int32_t value);
std::string RankingLine(BulletinForm form, RankingMode mode, int counter, const UserRecord& user,
                        const ShipRecord& ship, std::int32_t value);
// The header block of one form, each line with its line end; stamp is the
// game date, a blank and the time.
std::string RankingHeaderText(BulletinForm form, RankingMode mode, bool gameOver, const std::string& stamp);

void WriteRankingHeader(BulletinFiles& files);
void GenerateBulletins();
