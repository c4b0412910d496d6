// No game text starts a code of any board, in any form: names and log
// lines against the boards' readings (support/boardcodes.h).
#include <gtest/gtest.h>

#include <random>

#include "bulletins/markup.h"
#include "bulletins/movers.h"
#include "bulletins/ranking.h"
#include "support/boardcodes.h"
#include "support/testgame.h"

using namespace bulletins;

namespace {

const std::string Reset = "\x1B[0;37;40m", LightCyan = "\x1B[0;1;36;40m", Green = "\x1B[0;32;40m";

std::string Name(Form form, const std::string& name) {
  std::string out;
  AppendGameName(out, FormOf(form), name);
  return out;
}

std::string Line(Form form, const std::string& line) {
  std::string out;
  GameLine prepared;
  PrepareGameLine(line, prepared);
  AppendGameLine(out, prepared, form, FormOf(form).lineEnd);
  return out;
}

// Where a colour code keeps the cell, it follows the starter; where none
// can (the "|" Mystic takes as a code with any two characters, any starter in the
// ASCII form), a character no board reads stands in.
TEST(BoardCodes, StartersOfTheGameKeepTheirCellWhereACodeCan) {
  const struct {
    const char* name;
    Form form;
    std::string written;
  } cases[] = {
      {"Bob|Smith", Form::Ascii, "Bob\xB3Smith"},
      {"Bob|Smith", Form::Ansi, "Bob\xB3Smith"},
      {"|CL|PA|04", Form::PcBoard,
       "\xB3"
       "CL\xB3PA\xB3"
       "04"},
      {"Bob|Smith", Form::Html, "Bob\u2502Smith"},
      {"%UN", Form::Ascii, " UN"},
      {"%UN", Form::Ansi, "%" + LightCyan + "UN"},
      {"%un", Form::PcBoard, "%@X0Bun"},
      {"%IP", Form::CtrlA, "%\1N\1H\1CIP"},
      {"%UN", Form::Html, "%UN"},
      {"^3x", Form::Ascii, " 3x"},
      {"^3x", Form::WildCat, "^@0B@3x"},
      {"@X4F", Form::Ascii, " X4F"},
      {"@X4FRed", Form::PcBoard, " X4FRed"},
      // The second "@" would close a macro with the colour code after the
      // name in the @-code forms: a blank in every form, for the same cells.
      {"@4f@Red", Form::Ansi, " 4f Red"},
      // What follows the name (the blank or colour code after it) makes no
      // code with its last character.
      {"Zed%", Form::Ascii, "Zed%"},
      {"Zed^", Form::Ansi, "Zed^"},
  };
  for (const auto& c : cases) EXPECT_EQ(Name(c.form, c.name), c.written) << c.name << " in " << FormOf(c.form).word;
}

// Names of letters, digits, blanks, ".-_'" and a "%" before a blank are
// written as they are, in every form.
TEST(BoardCodes, OrdinaryNamesStayAsTheyAre) {
  for (const char* name : {"O'Brien-Smith_Jr. 2", "50% off", "Ann  ", "Zed"}) {
    for (const FormRow& row : FormTable) {
      std::string asIs;
      AppendGameText(asIs, row, name);
      EXPECT_EQ(Name(row.form, name), asIs) << name << " in " << row.word;
    }
  }
}

// A log line is decided as the form writes it: the codes it loses (a pair
// without colour) bring game text together, and a form's codes stand
// between starter and text in one form and not in another.
TEST(BoardCodes, LogLinesAreDecidedAsWritten) {
  const struct {
    const char* line;
    Form form;
    std::string written;
  } cases[] = {
      {"100%~cGreen", Form::Ascii, "100 Green\r\n"},
      {"100%~cGreen", Form::Ansi, "100%" + Green + "Green" + Reset + "\r\n"},
      {"100%~xGreen", Form::Ansi, "100%" + Reset + "Green" + Reset + "\r\n"},
      {"~c%~xUN", Form::PcBoard, "@X02%@X02UN@X07\r\n"},
      {"~c|CL", Form::WildCat,
       "@02@\xB3"
       "CL@07@\r\n"},
      // After the alarm no single code gives the colour in force.
      {"~Z%UN", Form::Ansi, "\x1B[0;5;31;47m\xDB\x1B[0;5;37;41m\xDB UN" + Reset + "\r\n"},
      {"50% of the sector", Form::CtrlA, "50% of the sector\1N\1W\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(Line(c.form, c.line), c.written) << c.line << " in " << FormOf(c.form).word;
  // The page shows the same cells.
  EXPECT_NE(Line(Form::Html, "~Z%UN").find("\u2588 UN"), std::string::npos) << Line(Form::Html, "~Z%UN");
}

// Random game text, in names and log lines, in every form: no board reads
// a code in the line as written that is not the form's own.
TEST(BoardCodes, RandomGameTextStartsNoCodeOfAnyBoard) {
  const std::string alphabet = "|%^@~X0aF4fcBZhx#[{ \t\x01\x03.-_'ABC";
  std::mt19937 random(33);
  std::uniform_int_distribution<std::size_t> letter(0, alphabet.size() - 1), length(0, 40);
  for (int round = 0; round < 3000; ++round) {
    std::string text(length(random), ' ');
    for (char& c : text) c = alphabet[letter(random)];
    host::UserRecord user = testgame::ActiveUser(text.substr(0, 30));
    host::ShipRecord ship;
    ship.active = 1;
    history::HistoryMovers movers;
    movers.ranked.push_back({{1, text.substr(0, 40), "Ensign", "", 1, 5}, 2});
    for (const FormRow& row : FormTable) {
      const std::string line = Line(row.form, text);
      EXPECT_EQ(boardcodes::FirstForeignCode(line, row.form), "") << text << " in " << row.word << ": " << line;
      const std::string ranking = RankingLine(row.form, scoring::RankingMode::byRank, 1, user, ship, 0) + row.lineEnd;
      EXPECT_EQ(boardcodes::FirstForeignCode(ranking, row.form), "") << text << " in " << row.word << ": " << ranking;
      if (round % 4 != 0) continue;  // a whole page is slow: a quarter of the rounds
      const std::string page = MoversText(row.form, movers, "BYRANK", "stamp");
      const std::size_t at = page.find(row.form == Form::CtrlA ? "\1L\r\n" : "\r\n");
      const std::string body = page.substr(at == std::string::npos ? 0 : at);
      EXPECT_EQ(boardcodes::FirstForeignCode(body, row.form), "") << text << " in " << row.word << ": " << body;
    }
  }
}

}  // namespace
