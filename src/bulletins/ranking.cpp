#include "bulletins/ranking.h"

#include <array>

#include "console/ansi.h"
#include "console/report.h"
#include "host/datafiles.h"
#include "host/titles.h"
#include "util/text.h"

namespace bulletins {

namespace {

const char* const GameOverLine = "THE WINNERS HAVE BEEN DECLARED - THE GAME IS OFFICIALLY OVER!";
const char* const TitlePrefix = "Star Lanes 3000 Trader Rankings : ";
const char* const HeadingByRank = "         Rank  Alignment Corp         Trader Name               Ship Type";
const char* const HeadingByTitle = "         Rank Title      Corp         Trader Name               Ship Type";
const char* const HeadingByCalc = "         Rank Title      Corp         Trader Name            Calculated Value";
const char* const DashRule = "--- --------------------- -- ------------------------------ -------------------";

constexpr Colour Green{2, 0}, Red{4, 0}, Magenta{5, 0}, LightBlue{9, 0}, LightGreen{10, 0}, LightCyan{11, 0},
    LightRed{12, 0}, WhiteOnBlue{15, 1};

constexpr std::array<Colour, 20> ShipColours = {{
    {9, 0, true}, Green,     Magenta, {6, 0},   {14, 0}, Red,    {3, 0}, LightBlue, LightGreen, {11, 1},
    {13, 0},      LightCyan, {1, 7},  LightRed, {14, 1}, {4, 7}, {0, 4}, LightRed,  LightRed,   LightRed,
}};

const std::string& Paint(Form form, Colour c) { return ColourText(form, c); }

// A ship field whose colour has a background of its own.
bool ShipOnBackground(const host::ShipRecord& ship) {
  return ship.active == 1 && ship.shipType < ShipColours.size() && ShipColours[ship.shipType].background != 0;
}

void AppendCorpField(std::string& out, std::uint8_t corpNumber, Form form) {
  if (corpNumber == 0) {
    out += Paint(form, LightBlue);
    out += "**";
  } else {
    out += Paint(form, Green);
    out += util::IntToText(corpNumber, 2);
  }
}

}  // namespace

std::string CorpField(const host::UserRecord& user, Form form) {
  std::string field;
  AppendCorpField(field, user.corpNumber, form);
  return field;
}

std::string ShipField(const host::ShipRecord& ship, Form form, std::size_t start) {
  if (ship.active != 1)
    return Paint(form, LightBlue) + "# " + Paint(form, Red) + "Ship Destroyed " + Paint(form, LightBlue) + "#";
  if (ship.shipType >= host::ShipTypeNames.size()) return {};
  const std::string name = host::ShipTypeNames[ship.shipType];
  // Without colours the line ends with the name; with them the column keeps its width.
  if (FormOf(form).colour == nullptr) return util::TrimRight(name);
  return Paint(form, ShipColours[ship.shipType]) +
         util::FitLastColumn(util::PadText(util::TrimRight(name), 19, true), start, true);
}

RankingLineTexts MakeRankingLineTexts(scoring::RankingMode mode, int counter, const host::UserRecord& user,
                                      const host::ShipRecord& ship, std::int32_t value) {
  RankingLineTexts t;
  t.counter = util::IntToText(counter, 3);
  t.goodAlignment = user.alignment >= 0;
  // Columns 5 to 25.
  if (mode == scoring::RankingMode::byRank)
    t.columns = util::IntToText(user.experience, 9) + ' ' + util::IntToText(user.alignment, 10);
  else
    t.columns = util::PadText(host::RankTitle(user.experience, user.alignment), 20, true);
  t.corpNumber = user.corpNumber;
  t.name = util::PadText(user.name, 30, true);
  // Counter, blank, columns, two blanks, corporation, blank, name, blank.
  const std::size_t corpWidth = user.corpNumber == 0 ? 2 : util::IntToText(user.corpNumber, 2).size();
  t.lastColumn = t.counter.size() + t.columns.size() + corpWidth + t.name.size() + 6;
  t.byValue = mode == scoring::RankingMode::byCalc;
  if (t.byValue) t.value = util::FitLastColumn(util::GroupThousands(util::IntToText(value, 17)), t.lastColumn, false);
  t.ship = ship;
  return t;
}

void AppendRankingLine(std::string& out, Form form, const RankingLineTexts& t) {
  out += Paint(form, Green);
  out += t.counter;
  out += ' ';
  out += Paint(form, t.goodAlignment ? WhiteOnBlue : LightRed);
  out += t.columns;
  out += ' ';
  out += Paint(form, LightCyan);
  out += ' ';
  AppendCorpField(out, t.corpNumber, form);
  out += ' ';
  out += Paint(form, LightCyan);
  AppendGameName(out, FormOf(form), t.name);
  out += ' ';
  if (t.byValue) {
    out += Paint(form, Green);
    out += t.value;
  } else {
    out += ShipField(t.ship, form, t.lastColumn);
    // A terminal paints the row a line end scrolls in with the background
    // of the moment (xterm.js, and every terminal that erases in the
    // current colour): the next line would show it past its end.
    if (ShipOnBackground(t.ship)) out += Paint(form, LightGray);
  }
}

void AppendRankingLine(std::string& out, Form form, scoring::RankingMode mode, int counter,
                       const host::UserRecord& user, const host::ShipRecord& ship, std::int32_t value) {
  AppendRankingLine(out, form, MakeRankingLineTexts(mode, counter, user, ship, value));
}

std::string RankingLine(Form form, scoring::RankingMode mode, int counter, const host::UserRecord& user,
                        const host::ShipRecord& ship, std::int32_t value) {
  std::string line;
  AppendRankingLine(line, form, mode, counter, user, ship, value);
  return line;
}

std::string RankingTitle(const std::string& stamp) { return TitlePrefix + stamp; }

std::string RankingHeaderText(Form form, scoring::RankingMode mode, bool gameOver, const std::string& stamp) {
  const char* lineEnd = FormOf(form).lineEnd;
  const char* heading = mode == scoring::RankingMode::byRank    ? HeadingByRank
                        : mode == scoring::RankingMode::byTitle ? HeadingByTitle
                                                                : HeadingByCalc;
  std::string text;
  auto line = [&](const Colour* c, const std::string& s) { text += (c ? Paint(form, *c) : "") + s + lineEnd; };
  text += CreditBlockText(form);
  if (gameOver) {
    line(&LightGreen, util::CenterText(GameOverLine, 79));
    line(nullptr, "");
  }
  line(&LightCyan, util::CenterText(RankingTitle(stamp), 79));
  line(nullptr, "");
  line(&Magenta, heading);
  line(&LightCyan, DashRule);
  return text;
}

void WriteRankingHeader(BulletinFiles& files, scoring::RankingMode mode, bool gameOver, const std::string& stamp) {
  for (const FormRow& row : FormTable) {
    Bulletin& b = BulletinOf(files, BulletinKind::Ranking, row.form);
    if (b.open) platform::WriteText(b.out, RankingHeaderText(row.form, mode, gameOver, stamp));
  }
}

host::GameFileFailure WriteRankingLines(BulletinFiles& files, const host::Game& game, const scoring::Ranking& ranking,
                                        scoring::RankingMode mode) {
  console::ProgressLine(2, "Writing bulletins...");
  // By value the last column is the value, not the ship: a player's ship
  // record then only has to be in the file, and one that is there needs no
  // reading; one that is not is read all the same, so that its failure is
  // reported as that of any record read.
  const std::uint32_t shipsInFile =
      mode == scoring::RankingMode::byCalc ? host::WholeRecordCount(game, host::HostFile::Ships) : 0;
  int counter = 1;
  host::UserRecord user;  // the fields a line shows, from what CollectPlayers kept
  for (const scoring::RankEntry& entry : ranking.table) {
    if (entry.userNumber == 0) continue;
    const scoring::RankedUser& kept = ranking.users[entry.userNumber - 1u];
    user.name = kept.name;
    user.alignment = kept.alignment;
    user.experience = kept.experience;
    user.corpNumber = kept.corpNumber;
    user.shipNumber = kept.shipNumber;
    host::ShipRecord ship;
    if (user.shipNumber >= shipsInFile)
      if (host::GameFileFailure failure = host::ReadShipRecord(game, user.shipNumber, ship)) return failure;
    const RankingLineTexts texts = MakeRankingLineTexts(mode, counter, user, ship, entry.value);
    for (const FormRow& row : FormTable) {
      Bulletin& b = BulletinOf(files, BulletinKind::Ranking, row.form);
      if (!b.open) continue;
      platform::WriteBuilt(b.out, [&](std::string& text) {
        AppendRankingLine(text, row.form, texts);
        text += row.lineEnd;
      });
    }
    ++counter;
  }
  return {};
}

}  // namespace bulletins
