#include "bulletins/ranking.h"

#include "bulletins/journal.h"
#include "bulletins/markup.h"
#include "console/ansi.h"
#include "gameend/gameend.h"
#include "host/datafiles.h"
#include "host/titles.h"
#include "scoring/ranktable.h"
#include "util/text.h"

namespace {

constexpr std::array<BulletinForm, 3> Forms = {BulletinForm::Ascii, BulletinForm::Ansi, BulletinForm::AtCode};

const char* const CreditLine = "This Bulletin Was Created With SL-VICTOR.";
const char* const GameOverLine = "THE WINNERS HAVE BEEN DECLARED - THE GAME IS OFFICIALLY OVER!";
const char* const TitlePrefix = "Star Lanes 3000 Trader Rankings : ";
const char* const HeadingByRank = "         Rank  Alignment Corp         Trader Name               Ship Type";
const char* const HeadingByTitle = "         Rank Title      Corp         Trader Name               Ship Type";
const char* const HeadingByCalc = "         Rank Title      Corp         Trader Name            Calculated Value";
const char* const DashRule = "--- --------------------- -- ------------------------------ -------------------";
const char* const LineEnd = "\r\n";

using AnsiShortcut = std::string (*)();

struct Colour {
  AnsiShortcut ansi;
  int foreground, background;
};

constexpr Colour Green{AnsiGreen, 2, 0};
constexpr Colour Red{AnsiRed, 4, 0};
constexpr Colour Magenta{AnsiMagenta, 5, 0};
constexpr Colour LightBlue{AnsiLightBlue, 9, 0};
constexpr Colour LightGreen{AnsiLightGreen, 10, 0};
constexpr Colour LightCyan{AnsiLightCyan, 11, 0};
constexpr Colour LightRed{AnsiLightRed, 12, 0};
constexpr Colour WhiteOnBlue{AnsiWhiteOnBlue, 15, 1};

constexpr std::array<Colour, 20> ShipColours = {{
    {AnsiBlinkLightBlue, 9 + 128, 0},
    Green,
    Magenta,
    {AnsiBrown, 6, 0},
    {AnsiYellow, 14, 0},
    Red,
    {AnsiCyan, 3, 0},
    LightBlue,
    LightGreen,
    {AnsiLightCyanOnBlue, 11, 1},
    {AnsiLightMagenta, 13, 0},
    LightCyan,
    {AnsiBlueOnLightGray, 1, 7},
    LightRed,
    {AnsiYellowOnBlue, 14, 1},
    {AnsiRedOnLightGray, 4, 7},
    {AnsiBlackOnRed, 0, 4},
    LightRed,
    LightRed,
    LightRed,
}};

// The colour texts of the ranking lines, made once for every form; every
// colour this file paints is among them.
constexpr std::array<Colour, 8> LineColours = {Green, Red, Magenta, LightBlue, LightGreen, LightCyan, LightRed,
                                               WhiteOnBlue};
constexpr std::size_t PaletteSize = LineColours.size() + ShipColours.size();

constexpr const Colour& PaletteColour(std::size_t k) {
  return k < LineColours.size() ? LineColours[k] : ShipColours[k - LineColours.size()];
}

struct Palette {
  std::array<std::string, PaletteSize> ansi, pcBoard, wildCat;
};

const Palette& ThePalette() {
  static const Palette palette = [] {
    Palette p;
    for (std::size_t k = 0; k < PaletteSize; ++k) {
      const Colour& c = PaletteColour(k);
      p.ansi[k] = c.ansi();
      p.pcBoard[k] = AtCodeColor(AtCodeDialect::PCBoard, c.foreground, c.background);
      p.wildCat[k] = AtCodeColor(AtCodeDialect::WildCat, c.foreground, c.background);
    }
    return p;
  }();
  return palette;
}

// The colour text of a form: none in ASCII.
const std::string& Paint(BulletinForm form, const Colour& c) {
  static const std::string none;
  if (form == BulletinForm::Ascii) return none;
  std::size_t k = 0;
  while (k < PaletteSize && (PaletteColour(k).foreground != c.foreground ||
                             PaletteColour(k).background != c.background || PaletteColour(k).ansi != c.ansi))
    ++k;
  const Palette& p = ThePalette();
  if (form == BulletinForm::Ansi) return p.ansi[k];
  return Settings.atCodeDialect == AtCodeDialect::PCBoard ? p.pcBoard[k] : p.wildCat[k];
}

const char* FormLabel(BulletinForm form) {
  switch (form) {
    case BulletinForm::Ascii: return "ASCII";
    case BulletinForm::Ansi: return "ANSI";
    default: return "@Code";
  }
}

std::string FileName(const std::string& baseName, BulletinForm form) {
  const std::string name = Settings.bulletinDir + baseName;
  switch (form) {
    case BulletinForm::Ascii: return name + ".ASC";
    case BulletinForm::Ansi: return name + ".ANS";
    default: return name;
  }
}

std::string Step(int blanks, const std::string& text) {
  return AnsiGreen() + std::string(blanks, ' ') + Chevron + " " + text;
}

void CreateBulletin(Bulletin& b, BulletinForm form, const std::string& baseName, const char* kind) {
  if (platform::CreateTextOut(FileName(baseName, form), b.out) != 0) {
    b.open = false;
    StatusLine(AnsiLightRed() + "ERROR: Unable to create " + FormLabel(form) + " " + kind + " bulletin.");
    return;
  }
  b.open = true;
  if (form == BulletinForm::Ansi) platform::WriteText(b.out, AnsiClearScreen() + LineEnd);
  if (form == BulletinForm::AtCode) platform::WriteText(b.out, std::string("@CLS@") + LineEnd);
}

// A write that failed (a full disk, say) surfaces here, from the file's
// first error on.
void CloseBulletin(Bulletin& b, BulletinForm form, const char* kind) {
  if (!b.open) return;
  if (form == BulletinForm::Ansi) platform::WriteText(b.out, AnsiLightGray());
  b.open = false;
  if (platform::CloseTextOut(b.out) != 0)
    StatusLine(AnsiLightRed() + "ERROR: Unable to write " + FormLabel(form) + " " + kind + " bulletin.");
}

bool Wanted(BulletinForm form) {
  switch (form) {
    case BulletinForm::Ascii: return Settings.asciiWanted;
    case BulletinForm::Ansi: return Settings.ansiWanted;
    default: return Settings.atCodeWanted;
  }
}

}  // namespace

const std::string BulletinSeparator = [] {
  std::string s;
  for (int i = 0; i < 79; ++i) s += i % 2 == 0 ? '=' : '-';
  return s;
}();

Bulletin& RankingFile(BulletinFiles& files, BulletinForm form) {
  return files.ranking[static_cast<int>(form) - 1];
}

Bulletin& JournalFile(BulletinFiles& files, BulletinForm form) {
  return files.journal[static_cast<int>(form) - 1];
}

std::string CorpField(const UserRecord& user, BulletinForm form) {
  if (user.corpNumber == 0) return Paint(form, LightBlue) + "**";
  return Paint(form, Green) + IntToText(user.corpNumber, 2);
}

std::string ShipField(const ShipRecord& ship, BulletinForm form) {
  if (ship.active != 1)
    return Paint(form, LightBlue) + "# " + Paint(form, Red) + "Ship Destroyed " + Paint(form, LightBlue) + "#";
  if (ship.shipType >= ShipTypeNames.size()) return {};
  const std::string name = ShipTypeNames[ship.shipType];
  if (form == BulletinForm::Ascii) return TrimRight(name);
  return Paint(form, ShipColours[ship.shipType]) + PadText(TrimRight(name), 19, true);
}

void AppendRankingLine(std::string& out, BulletinForm form, RankingMode mode, int counter, const UserRecord& user,
                       const ShipRecord& ship, std::int32_t value) {
  out += Paint(form, Green);
  out += IntToText(counter, 3);
  out += ' ';
  out += Paint(form, user.alignment >= 0 ? WhiteOnBlue : LightRed);
  // Columns 5 to 25.
  if (mode == RankingMode::byRank) {
    out += IntToText(user.experience, 9);
    out += ' ';
    out += IntToText(user.alignment, 10);
  } else {
    out += PadText(RankTitle(user.experience, user.alignment), 20, true);
  }
  out += ' ';
  out += Paint(form, LightCyan);
  out += ' ';
  out += CorpField(user, form);
  out += ' ';
  out += Paint(form, LightCyan);
  out += PadText(user.name, 30, true);
  out += ' ';
  if (mode == RankingMode::byCalc) {
    out += Paint(form, Green);
    out += GroupThousands(IntToText(value, 17));
  } else {
    out += ShipField(ship, form);
  }
}

std::string RankingLine(BulletinForm form, RankingMode mode, int counter, const UserRecord& user,
                        const ShipRecord& ship, std::int32_t value) {
  std::string line;
  AppendRankingLine(line, form, mode, counter, user, ship, value);
  return line;
}

std::string RankingHeaderText(BulletinForm form, RankingMode mode, bool gameOver, const std::string& stamp) {
  const char* heading = mode == RankingMode::byRank    ? HeadingByRank
                        : mode == RankingMode::byTitle ? HeadingByTitle
                                                       : HeadingByCalc;
  std::string text;
  auto line = [&](const Colour* c, const std::string& s) { text += (c ? Paint(form, *c) : "") + s + LineEnd; };
  line(&LightBlue, BulletinSeparator);
  line(&LightGreen, CreditLine);
  line(&LightBlue, BulletinSeparator);
  line(nullptr, "");
  if (gameOver) {
    line(&LightGreen, CenterText(GameOverLine, 79));
    line(nullptr, "");
  }
  line(&LightCyan, CenterText(TitlePrefix + stamp, 79));
  line(nullptr, "");
  line(&Magenta, heading);
  line(&LightCyan, DashRule);
  return text;
}

void WriteRankingHeader(BulletinFiles& files) {
  // One stamp for every form, so the bulletins agree with each other.
  const std::string stamp = GameDateText() + " " + TimeStampText();
  for (BulletinForm form : Forms) {
    Bulletin& b = RankingFile(files, form);
    if (b.open) platform::WriteText(b.out, RankingHeaderText(form, Settings.rankingMode, Settings.gameOver, stamp));
  }
}

void GenerateBulletins() {
  BulletinFiles files;
  const char* openSteps[] = {"Opening ASCII bulletins...", "Opening ANSI bulletins...", "Opening @Code bulletins..."};
  for (BulletinForm form : Forms) {
    if (!Wanted(form)) continue;
    StatusLine(Step(2, openSteps[static_cast<int>(form) - 1]));
    CreateBulletin(RankingFile(files, form), form, Settings.bulletinName, "Ranking");
    if (Settings.journalWanted) CreateBulletin(JournalFile(files, form), form, Settings.journalName, "Journal");
  }

  const bool byCalc = Settings.rankingMode == RankingMode::byCalc;
  StatusLine(Step(4, byCalc ? "Reading and Calculating User Values..." : "Reading Users..."));
  CollectPlayers();
  SortRankTable();

  WriteRankingHeader(files);

  StatusLine(Step(4, "Writing bulletins..."));
  int counter = 1;
  for (const RankEntry& entry : RankTable) {
    if (entry.userNumber == 0) continue;
    UserRecord user;
    ShipRecord ship;
    ReadUserRecord(entry.userNumber, user);
    ReadShipRecord(user.shipNumber, ship);
    for (BulletinForm form : Forms) {
      Bulletin& b = RankingFile(files, form);
      if (!b.open) continue;
      AppendRankingLine(b.out.pending, form, Settings.rankingMode, counter, user, ship, entry.value);
      b.out.pending += LineEnd;
      platform::TextAppended(b.out);
    }
    ++counter;
  }

  if (Settings.journalWanted) WriteJournals(files);

  const char* closeSteps[] = {"Closing ASCII bulletins...", "Closing ANSI bulletins...", "Closing @Code bulletins..."};
  for (BulletinForm form : Forms) {
    if (!Wanted(form)) continue;
    StatusLine(Step(2, closeSteps[static_cast<int>(form) - 1]));
    CloseBulletin(RankingFile(files, form), form, "Ranking");
    CloseBulletin(JournalFile(files, form), form, "Journal");
  }

  if (Settings.gameOver && Settings.sendMessages) SendGameOverMessages();
}
