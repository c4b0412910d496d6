/*
 * Builds the movers and hall-of-fame bulletins as whole strings, one for each form, and sends them
 * to the bulletin files. A Page collects the text of one form: Open writes the head, credit block
 * and title, the page functions add lines, and Close adds the tail. A line is painted, filled and
 * then finished with End. The widths rest on one layout: a first column of eight, then the columns
 * of PlayerTexts, up to column 79.
 */
#include "bulletins/movers.h"

#include <algorithm>

#include "bulletins/files.h"
#include "console/report.h"
#include "util/text.h"

namespace bulletins {

namespace {

constexpr Colour Green{2, 0}, Magenta{5, 0}, Yellow{14, 0}, LightGreen{10, 0}, LightCyan{11, 0}, LightRed{12, 0},
    White{15, 0};

// One bulletin's text in one form, line by line: the program's own text
// and the game's, each as the form writes it.
struct Page {
  const FormRow& row;
  std::string text;
  // Where the current line begins in text. End hands it to tidyLine, so it must stand after all
  // that is already finished; Open sets it past the head and credit block to keep those out of the
  // first line.
  std::size_t lineStart = 0;
  void Paint(Colour c) { text += ColourText(row.form, c); }
  void Own(std::string_view s) { AppendGameText(text, row, s); }
  void Name(std::string_view s) { AppendGameName(text, row, s); }
  void End() {
    // Tidied before the line end is added, so that tidyLine finds only the line's own text from
    // lineStart on.
    if (row.tidyLine != nullptr) row.tidyLine(text, lineStart);
    text += row.lineEnd;
    lineStart = text.size();
  }
  void Line(Colour c, std::string_view s) {
    Paint(c);
    Own(s);
    End();
  }
  // A line holding text the database gave back (dates, times), which is
  // game text: blanked and defused as a name is.
  void GameLine(Colour c, std::string_view s) {
    Paint(c);
    Name(s);
    End();
  }
};

void Open(Page& page, const std::string& title) {
  if (page.row.head != nullptr) page.row.head(page.text, title);
  page.text += CreditBlockText(page.row.form);
  page.lineStart = page.text.size();
  page.Line(LightCyan, util::CenterText(title, 79));
  page.End();
}

void Close(Page& page) {
  if (page.row.tail != nullptr) page.row.tail(page.text);
}

// Rank, name, title and value: the columns a player's line shares in both
// bulletins, under ColumnsHeading.
constexpr const char* ColumnsHeading = "Rank  Trader Name                    Title                        Value";
constexpr const char* ColumnsRule = "----  ------------------------------ -------------------- -------------";

// Those columns as every form shows them, before the form's colours and
// codes: made once per player for all forms.
struct PlayerTexts {
  std::string rank, name, title, value;
};

// After the eight columns of a movers or hall-of-fame line's first column.
PlayerTexts TextsOf(const history::HistoryStanding& p) {
  PlayerTexts t{
      util::IntToText(p.rank, 4) + "  ", util::PadText(p.name, 30, true), " " + util::PadText(p.title, 20, true), {}};
  // Rank takes 4 + 2 characters, name 30 and title 1 + 20, 57 in all. The value so starts in
  // column 9 + 57 = 66, and its 14 characters end in column 79. The sizes are measured: a rank of
  // five digits moves the start to 67.
  t.value = util::FitLastColumn(StandingValueText(p.value), 9 + t.rank.size() + t.name.size() + t.title.size(), false);
  return t;
}

std::vector<PlayerTexts> TextsOf(const std::vector<history::HistoryStanding>& players) {
  std::vector<PlayerTexts> texts;
  texts.reserve(players.size());
  for (const history::HistoryStanding& p : players) texts.push_back(TextsOf(p));
  return texts;
}

void PlayerColumns(Page& page, const PlayerTexts& t) {
  page.Paint(Green);
  page.Own(t.rank);
  page.Paint(LightCyan);
  page.Name(t.name);
  page.Paint(Magenta);
  page.Name(t.title);
  page.Paint(Green);
  page.Own(t.value);
}

// The movers' columns of every form: the ranked, then those who left.
struct MoversTexts {
  std::vector<PlayerTexts> ranked, left;
};

// ranked keeps the order of movers.ranked, entry for entry: MoversPage takes the ranks from one
// and the texts from the other by the same index.
MoversTexts TextsOf(const history::HistoryMovers& movers) {
  MoversTexts texts{{}, TextsOf(movers.left)};
  texts.ranked.reserve(movers.ranked.size());
  for (const history::HistoryMove& m : movers.ranked) texts.ranked.push_back(TextsOf(m.now));
  return texts;
}

// The first column of a movers line, six wide.
void MoveColumn(Page& page, const std::string& move) {
  // Filled on the left: "+3" becomes four blanks, "+3" and two blanks. The size is tested first
  // because 6 - move.size() is unsigned and would wrap to a huge count for a longer move, which is
  // written uncut.
  page.text += std::string(move.size() < 6 ? 6 - move.size() : 0, ' ');
  page.text += move;
  page.text += "  ";
}

}  // namespace

std::string StandingValueText(std::int64_t value) {
  // Clamped before the cast, so that a value beyond 32 bits shows the nearest limit and not its
  // low bits. The longest result is INT32_MIN, 11 characters and three separators, which just
  // fills the 14.
  const auto v = static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
  return util::PadText(util::TrimLeft(util::GroupThousands(util::IntToText(v, 1))), 14, false);
}

std::string MoveText(int previousRank, int rank) {
  // A previous rank of 0 means there was none. It is tested first, else a newcomer in rank 4 would
  // show as "-4".
  if (previousRank == 0) return "new";
  if (previousRank == rank) return "=";
  // In 64 bits: no difference of two ranks overflows.
  const std::int64_t places = std::int64_t{previousRank} - rank;
  // The sign is written apart from the number, which is made positive: from rank 5 to 2 places is
  // 3 and gives "+3", from 2 to 4 it is -2 and gives "-2".
  return (places > 0 ? "+" : "-") + std::to_string(places < 0 ? -places : places);
}

namespace {

std::string MoversPage(Form form, const history::HistoryMovers& movers, const MoversTexts& texts,
                       const std::string& mode, const std::string& stamp) {
  Page page{FormOf(form), {}};
  Open(page, "Star Lanes 3000 Trader Movers : " + stamp);
  if (movers.hasPrevious) {
    page.GameLine(
        LightGreen,
        util::CenterText("Since the run of " + movers.previousDate + " (" + movers.previousTime + "), " + mode, 79));
  } else {
    page.Line(LightGreen,
              util::CenterText("The first recorded run of this game in " + mode + ": every trader is new", 79));
  }
  page.End();
  page.Line(Magenta, std::string("  Move  ") + ColumnsHeading);
  page.Line(LightCyan, std::string("------  ") + ColumnsRule);
  for (std::size_t k = 0; k < movers.ranked.size(); ++k) {
    const history::HistoryMove& m = movers.ranked[k];
    // A smaller number is the better rank, so a climb has the previous rank above the present one.
    // down needs its own test for 0, or a newcomer would count as fallen.
    const bool up = m.previousRank > m.now.rank, down = m.previousRank != 0 && m.previousRank < m.now.rank;
    page.Paint(m.previousRank == 0 ? Yellow : up ? LightGreen : down ? LightRed : LightGray);
    MoveColumn(page, MoveText(m.previousRank, m.now.rank));
    PlayerColumns(page, texts.ranked[k]);
    page.End();
  }
  if (!movers.left.empty()) {
    page.End();
    page.Line(White, "Left the ranking (with their rank then):");
    for (const PlayerTexts& t : texts.left) {
      page.Paint(LightRed);
      MoveColumn(page, "left");
      PlayerColumns(page, t);
      page.End();
    }
  }
  Close(page);
  return page.text;
}

}  // namespace

std::string MoversText(Form form, const history::HistoryMovers& movers, const std::string& mode,
                       const std::string& stamp) {
  return MoversPage(form, movers, TextsOf(movers), mode, stamp);
}

std::string HallOfFameText(Form form, const std::vector<history::FinishedGame>& hall, const std::string& stamp) {
  Page page{FormOf(form), {}};
  Open(page, "Star Lanes 3000 Hall of Fame : " + stamp);
  if (hall.empty()) page.Line(LightGreen, util::CenterText("No game has been finished yet.", 79));
  if (!hall.empty()) {
    page.Line(Magenta, std::string("        ") + ColumnsHeading);
    page.Line(LightCyan, std::string("        ") + ColumnsRule);
  }
  for (const history::FinishedGame& g : hall) {
    page.GameLine(White, "Game " + std::to_string(g.number) + ": " + g.firstDate + " to " + g.lastDate + " (" +
                             g.firstTime.substr(0, 10) + " to " + g.lastTime.substr(0, 10) + ")");
    for (const history::HistoryStanding& p : g.top) {
      page.Paint(Yellow);
      // Eight blanks stand where the movers bulletin has its move column, since TextsOf counts on
      // the rank starting in column 9.
      page.Own("        ");
      PlayerColumns(page, TextsOf(p));
      page.End();
    }
    page.End();
  }
  Close(page);
  return page.text;
}

void SendMoversAndHallOfFame(const FormSet& forms, const BulletinNames& names, const history::HistoryOutcome& history,
                             const std::string& mode, const std::string& stamp, BulletinFiles& files) {
  const MoversTexts texts = TextsOf(history.movers);
  for (const FormRow& row : FormTable) {
    if (!forms[IndexOf(row.form)]) continue;
    SendWholeBulletin(files, BulletinKind::Movers, row, BulletinFileName(names, BulletinKind::Movers, row.form),
                      MoversPage(row.form, history.movers, texts, mode, stamp));
    SendWholeBulletin(files, BulletinKind::HallOfFame, row, BulletinFileName(names, BulletinKind::HallOfFame, row.form),
                      HallOfFameText(row.form, history.hall, stamp));
  }
}

}  // namespace bulletins
