// The bulletin forms: one row per form says everything that sets one form
// apart from another. Ranking and journal bulletins and the markup
// translation take a form's row; nothing else lists the forms.
//
// Adding a form: a value of Form, its row in FormTable and, for a form with
// colours, its colour writer.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "util/table.h"

namespace bulletins {

// In the order the forms are made and reported.
enum class Form { Ascii, Ansi, PcBoard, WildCat, CtrlA, Html, Pipe };
constexpr std::size_t IndexOf(Form form) { return static_cast<std::size_t>(form); }

// A colour of the PC text palette: foreground 0-15, background 0-7.
struct Colour {
  std::uint8_t foreground = 7;
  std::uint8_t background = 0;
  bool blink = false;
};
// The colour every form with colours ends a log line in, and the board's
// own colour after a bulletin.
constexpr Colour LightGray{7, 0};

// A row gives what sets its form apart; the defaults are those of most forms.
struct FormRow {
  Form form = Form::Ascii;
  const char* option = "";     // the switch that asks for it, without "/"
  const char* bulletins = "";  // what it makes, for the help screen and the usage text ("ASCII bulletins")
  const char* word = "";       // its name in the status lines
  // Its name in the run's summary, where word does not say which board
  // reads it; null for word.
  const char* summaryWord = nullptr;
  const char* extension = "";  // of its file names ("" for none)
  // Appends the code of a colour; null for a form without colours. A form
  // with colours ends every translated log line in LightGray, so that a
  // line without markup after it is not shown in the colour before.
  void (*colour)(std::string& out, Colour c) = nullptr;
  // Appends the start of a file (title: the bulletin's heading); null for none.
  void (*head)(std::string& out, std::string_view title) = nullptr;
  // Appends the end of a file; null for none.
  void (*tail)(std::string& out) = nullptr;
  const char* lineEnd = "\r\n";
  bool trimsTrailingBlanks = true;  // of a translated log line
  // Appends text from the game's files; null to write it as it is.
  void (*escape)(std::string& out, std::string_view text) = nullptr;
  // Tidies a translated log line, appended to out from start on; null for
  // none.
  void (*tidyLine)(std::string& out, std::size_t start) = nullptr;
  // False for a page, whose reader takes no board's code: a starter that a
  // colour code would keep from a board needs none there (BoardCodes).
  bool readByBoards = true;
};

void AnsiColour(std::string& out, Colour c);
void PcBoardColour(std::string& out, Colour c);  // "@X" background and foreground digit
void WildCatColour(std::string& out, Colour c);  // "@", the two digits, "@"
void CtrlAColour(std::string& out, Colour c);    // Synchronet's Ctrl-A attribute codes
void HtmlColour(std::string& out, Colour c);     // ends one <span> and starts the next
void PipeColour(std::string& out, Colour c);     // "|" and the foreground 00-15, "|" and 16 + the background

void AnsiHead(std::string& out, std::string_view title);
void AtCodeHead(std::string& out, std::string_view title);
void CtrlAHead(std::string& out, std::string_view title);
void HtmlHead(std::string& out, std::string_view title);
void PipeHead(std::string& out, std::string_view title);
void AnsiTail(std::string& out);
void HtmlTail(std::string& out);
void PipeTail(std::string& out);

void CtrlAText(std::string& out, std::string_view text);  // no Ctrl-A of the game's own
void HtmlText(std::string& out, std::string_view text);   // UTF-8, markup characters escaped
// Colour codes side by side leave runs without text: they go.
void HtmlDropEmptyRuns(std::string& out, std::size_t start);

// One row per form, at the index of its form.
inline constexpr auto FormTable = std::to_array<FormRow>({
    {.form = Form::Ascii,
     .option = "ASCII",
     .bulletins = "ASCII bulletins",
     .word = "ASCII",
     .extension = ".ASC",
     .trimsTrailingBlanks = false},
    {.form = Form::Ansi,
     .option = "ANSI",
     .bulletins = "ANSI bulletins",
     .word = "ANSI",
     .extension = ".ANS",
     .colour = AnsiColour,
     .head = AnsiHead,
     .tail = AnsiTail},
    {.form = Form::PcBoard,
     .option = "PCB",
     .bulletins = "PCBoard compatible bulletins",
     .word = "@Code",
     .summaryWord = "PCBoard",
     .colour = PcBoardColour,
     .head = AtCodeHead},
    {.form = Form::WildCat,
     .option = "WC",
     .bulletins = "WildCat compatible bulletins",
     .word = "@Code",
     .summaryWord = "WildCat",
     .colour = WildCatColour,
     .head = AtCodeHead},
    {.form = Form::CtrlA,
     .option = "CTRLA",
     .bulletins = "Synchronet Ctrl-A bulletins",
     .word = "Ctrl-A",
     .extension = ".MSG",
     .colour = CtrlAColour,
     .head = CtrlAHead,
     .escape = CtrlAText},
    {.form = Form::Html,
     .option = "HTML",
     .bulletins = "HTML bulletins for the web",
     .word = "HTML",
     .extension = ".HTM",
     .colour = HtmlColour,
     .head = HtmlHead,
     .tail = HtmlTail,
     .lineEnd = "\n",
     .escape = HtmlText,
     .tidyLine = HtmlDropEmptyRuns,
     .readByBoards = false},
    {.form = Form::Pipe,
     .option = "PIPE",
     .bulletins = "Mystic/WWIV pipe-code bulletins",
     .word = "Pipe",
     .extension = ".PIP",
     .colour = PipeColour,
     .head = PipeHead,
     .tail = PipeTail},
});
constexpr std::size_t FormCount = FormTable.size();
static_assert(util::RowsStandAtTheirIndex(FormTable, &FormRow::form),
              "every row of FormTable stands at the index of its form");

inline const FormRow& FormOf(Form form) { return FormTable[IndexOf(form)]; }

// The forms a run makes, by IndexOf.
using FormSet = std::array<bool, FormCount>;

// The code of a colour in a form, made once per form and colour; empty in
// a form without colours.
const std::string& ColourText(Form form, Colour c);
// Text from the game's files as the form writes it.
void AppendGameText(std::string& out, const FormRow& row, std::string_view text);
// A name from the game's files as the form writes it, shown in the colour
// shownIn: its control characters blanked (BlankControls), escaped, and
// starting no code of any board (BoardCodes, DefuseMacros), next to the
// colour code or blank the bulletin puts after it either.
void AppendGameName(std::string& out, const FormRow& row, std::string_view name, Colour shownIn);
// The colour every bulletin shows the traders' names in.
constexpr Colour NameColour{11, 0};
inline void AppendGameName(std::string& out, const FormRow& row, std::string_view name) {
  AppendGameName(out, row, name, NameColour);
}

// The codes that a board reads in every display file it shows, whatever
// the file's form, each as its starter and what after the starter makes
// the code. No character of the game's text may start one in the line as
// a form writes it: the starter of one becomes standIn, or, where the
// form has colours and colourKeepsCell, keeps its place with the form's
// code of the colour in force right after it (every board's parser looks
// only at the next byte, which is then the form's own code's first). A
// board is one row or a part of one. Synchronet's @-macros, a pair of
// "@", are DefuseMacros' (they are no code of one starter).
struct BoardCode {
  char starter;
  // Whether the written text after the starter (the line end included)
  // makes it a code.
  bool (*makesCode)(std::string_view after);
  char standIn;
  bool colourKeepsCell;
  const char* readBy;
};
bool AnyCharacterFollows(std::string_view after);
bool LetterFollows(std::string_view after);
bool LetterOrDigitFollows(std::string_view after);
bool HexColourFollows(std::string_view after);  // "X" and two hex digits, or two hex digits and "@"
inline constexpr BoardCode BoardCodes[] = {
    // Mystic takes "|" and the two characters after it as a code whatever
    // they are (and drops or prints what it does not know), so no code
    // after "|" keeps the cell: the line character of code page 437 stands
    // in.
    {'|', AnyCharacterFollows, '\xB3', false,
     "Mystic (| and any two characters), WWIV (| and a digit, #, @, [ or {), Synchronet with Renegade codes "
     "(| and two digits; with Celerity codes | and a letter), Renegade (| and two digits)"},
    {'%', LetterFollows, ' ', true, "Renegade (% and two characters of an MCI code), ENiGMA (% and two capitals)"},
    {'^', LetterOrDigitFollows, ' ', true, "Renegade (^ and a digit)"},
    // Read as colours in every file by PCBoard and WildCat and by
    // Synchronet with their codes on; a colour code after the "@" would
    // make a macro pair, so a blank stands in.
    {'@', HexColourFollows, ' ', false, "PCBoard (@X and two hex digits), WildCat (@, two hex digits and @)"},
};
// Whether the @-code form's own code starts at text[at], and its length
// (0 for none): "@X" and two hex digits, or "@", two hex digits and "@".
std::size_t AtCodeLength(std::string_view text, std::size_t at, Form form);
// The row whose code starts at written[at], or null.
const BoardCode* BoardCodeAt(std::string_view written, std::size_t at);
// A character that may start a code of a board or a Synchronet @-macro.
constexpr bool MayStartCode(unsigned char c) { return c == '|' || c == '%' || c == '^' || c == '@'; }

// What a line of the game's text must change in a form to start no code
// of any board: for each character of the game's text written (origin: the
// index in the text each written character comes from, -1 for the form's
// own), in text's positions, the starters to replace by their standIn and
// those to follow with the form's colour (only where the form has colours
// and boards read it).
struct CodeStarts {
  std::vector<std::size_t> standIns, colours;
};
CodeStarts FindCodeStarts(std::string_view written, const std::vector<int>& origin, const FormRow& row);
// The same for the @-macros as Synchronet reads them in the written line:
// the form's own @-codes taken whole where they start, any other "@" a
// macro up to the next "@" unless white space comes first. Each "@" of the
// game's that opens or closes one, in text's positions.
std::vector<std::size_t> FindMacroAts(std::string_view written, const std::vector<int>& origin, Form form);

// Characters 0-31 and 127 of the game's text become blanks, in every form:
// no caller's terminal takes a control code, a line end or a Synchronet
// Ctrl-A code from a player. So does a backquote or CP437 0xFA before "[",
// which Synchronet versions before late 2020 read as ESC "[". With markup, a
// "~" and the code after it are no text (and nothing between a backquote
// and a "["). False when the text holds none (and is left as it is).
bool BlankControls(std::string& text, bool markup);
// A character BlankControls may change (a control character, a backquote,
// 0xFA): text without any is left as it is.
constexpr bool MayBeBlanked(unsigned char c) { return c < 32 || c == 127 || c == '`' || c == 0xFA; }

// Every "@" of the game's text that another "@" follows before the next
// blank, tab, CR or LF becomes a blank, so that no two of them make a
// macro; a lone "@" stays. With markup, a "~" and the code after it are no
// text. False when the text holds no such pair (and is left as it is).
bool DefuseMacros(std::string& text, bool markup);

}  // namespace bulletins
