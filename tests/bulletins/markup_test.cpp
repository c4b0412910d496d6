#include <gtest/gtest.h>

#include "bulletins/markup.h"

using namespace bulletins;

namespace {

constexpr auto PCB = Form::PcBoard;
constexpr auto WC = Form::WildCat;
const std::string Reset = "\x1B[0;37;40m";

std::string MarkupToPlain(const std::string& line) { return TranslateMarkup(line, Form::Ascii); }
std::string MarkupToAnsi(const std::string& line) { return TranslateMarkup(line, Form::Ansi); }
// The @-code forms end every line in light grey, as the ANSI form does;
// the cases look at what comes before it.
std::string MarkupToAtCode(const std::string& line, Form form) {
  const std::string out = TranslateMarkup(line, form);
  const std::string reset = form == PCB ? "@X07" : "@07@";
  EXPECT_TRUE(out.size() >= reset.size() && out.compare(out.size() - reset.size(), reset.size(), reset) == 0) << out;
  return out.substr(0, out.size() - std::min(out.size(), reset.size()));
}

TEST(ColourText, EveryFormWithBlinkWhereTheFormPutsIt) {
  struct Case {
    Colour colour;
    const char *ansi, *pcb, *wc, *ctrlA, *html;
  };
  // Ctrl-A: "N" first, "H" for a bright colour, "I" for blink, the
  // background digit unless black, the foreground letter last.
  const Case cases[] = {
      {{15, 0}, "\x1B[0;1;37;40m", "@X0F", "@0F@", "\1N\1H\1W", "f15 b0"},
      {{2, 0}, "\x1B[0;32;40m", "@X02", "@02@", "\1N\1G", "f2 b0"},
      {{12, 0, true}, "\x1B[0;1;5;31;40m", "@X8C", "@8C@", "\1N\1H\1I\1R", "f12 b0 blink"},
      {{9, 0, true}, "\x1B[0;1;5;34;40m", "@X89", "@89@", "\1N\1H\1I\1B", "f9 b0 blink"},
      {{15, 1},
       "\x1B[0;1;37;44m",
       "@X1F",
       "@1F@",
       "\1N\1H\1"
       "4\1W",
       "f15 b1"},
      {{4, 7, true},
       "\x1B[0;5;31;47m",
       "@XF4",
       "@F4@",
       "\1N\1I\1"
       "7\1R",
       "f4 b7 blink"},
      {{11, 1},
       "\x1B[0;1;36;44m",
       "@X1B",
       "@1B@",
       "\1N\1H\1"
       "4\1C",
       "f11 b1"},
      {{0, 4},
       "\x1B[0;30;41m",
       "@X40",
       "@40@",
       "\1N\1"
       "1\1K",
       "f0 b4"},
      {{6, 2},
       "\x1B[0;33;42m",
       "@X26",
       "@26@",
       "\1N\1"
       "2\1Y",
       "f6 b2"},
      {{13, 3},
       "\x1B[0;1;35;46m",
       "@X3D",
       "@3D@",
       "\1N\1H\1"
       "6\1M",
       "f13 b3"},
      {{8, 5},
       "\x1B[0;1;30;45m",
       "@X58",
       "@58@",
       "\1N\1H\1"
       "5\1K",
       "f8 b5"},
      {{7, 6},
       "\x1B[0;37;43m",
       "@X67",
       "@67@",
       "\1N\1"
       "3\1W",
       "f7 b6"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ColourText(Form::Ascii, c.colour), "");
    EXPECT_EQ(ColourText(Form::Ansi, c.colour), c.ansi) << c.pcb;
    EXPECT_EQ(ColourText(PCB, c.colour), c.pcb);
    EXPECT_EQ(ColourText(WC, c.colour), c.wc) << c.pcb;
    EXPECT_EQ(ColourText(Form::CtrlA, c.colour), c.ctrlA) << c.pcb;
    EXPECT_EQ(ColourText(Form::Html, c.colour), std::string("</span><span class=\"") + c.html + "\">") << c.pcb;
  }
}

TEST(FormTable, EveryFormHasItsOwnOption) {
  for (const FormRow& a : FormTable) {
    for (const FormRow& b : FormTable) {
      if (&a != &b) {
        EXPECT_STRNE(a.option, b.option);
      }
    }
  }
}

TEST(Markup, EveryCodeCharacterInEveryForm) {
  struct Case {
    char code;
    const char* ansi;
    const char* pcb;
  };
  const Case cases[] = {
      {'0', "\x1B[0;1;37;40m", "@X0F"},   {'H', "\x1B[0;1;37;40m", "@X0F"},   {'1', "\x1B[0;36;40m", "@X03"},
      {'g', "\x1B[0;36;40m", "@X03"},     {'2', "\x1B[0;1;33;40m", "@X0E"},   {'7', "\x1B[0;1;33;40m", "@X0E"},
      {'D', "\x1B[0;1;33;40m", "@X0E"},   {'3', "\x1B[0;35;40m", "@X05"},     {'f', "\x1B[0;35;40m", "@X05"},
      {'4', "\x1B[0;1;37;44m", "@X1F"},   {'5', "\x1B[0;1;32;40m", "@X0A"},   {'C', "\x1B[0;1;32;40m", "@X0A"},
      {'6', "\x1B[0;1;5;31;40m", "@X8C"}, {'A', "\x1B[0;1;30;40m", "@X08"},   {'B', "\x1B[0;1;31;40m", "@X0C"},
      {'E', "\x1B[0;1;34;40m", "@X09"},   {'F', "\x1B[0;1;35;40m", "@X0D"},   {'G', "\x1B[0;1;36;40m", "@X0B"},
      {'I', "\x1B[0;34;47m", "@X71"},     {'J', "\x1B[0;31;47m", "@X74"},     {'K', "\x1B[0;1;33;44m", "@X1E"},
      {'b', "\x1B[0;31;40m", "@X04"},     {'c', "\x1B[0;32;40m", "@X02"},     {'d', "\x1B[0;33;40m", "@X06"},
      {'e', "\x1B[0;34;40m", "@X01"},     {'r', "\x1B[0;34;40m", "@X01"},     {'h', "\x1B[0;37;40m", "@X07"},
      {'i', "\x1B[0;37;40m", "@X07"},     {'q', "\x1B[0;1;5;34;40m", "@X89"},
  };
  for (const Case& c : cases) {
    const std::string line = std::string("a~") + c.code + "b";
    EXPECT_EQ(MarkupToPlain(line), "ab") << c.code;
    EXPECT_EQ(MarkupToAnsi(line), std::string("a") + c.ansi + "b" + Reset) << c.code;
    EXPECT_EQ(MarkupToAtCode(line, PCB), std::string("a") + c.pcb + "b") << c.code;
    const std::string wc = std::string("@") + (c.pcb + 2) + "@";
    EXPECT_EQ(MarkupToAtCode(line, WC), "a" + wc + "b") << c.code;
  }
  // Code characters not in the table vanish without a colour.
  for (char code : {'x', 'Y', 'a', '8', '9', 'L', 's', ' '}) {
    const std::string line = std::string("a~") + code + "b";
    EXPECT_EQ(MarkupToAnsi(line), "ab" + Reset) << code;
    EXPECT_EQ(MarkupToAtCode(line, PCB), "ab") << code;
  }
}

TEST(Markup, AlarmPairIsTwoFlashingBlocks) {
  EXPECT_EQ(MarkupToPlain("~Z!"), "!");
  EXPECT_EQ(MarkupToAnsi("~Z"), "\x1B[0;5;31;47m\xDB\x1B[0;5;37;41m\xDB" + Reset);
  EXPECT_EQ(MarkupToAtCode("~Z", PCB), "@XF4\xDB@XC7\xDB");
  EXPECT_EQ(MarkupToAtCode("~Z", WC), "@F4@\xDB@C7@\xDB");
}

TEST(Markup, ExamplesOfTheScan) {
  EXPECT_EQ(MarkupToPlain("~cGreen ~Bred"), "Green red");
  EXPECT_EQ(MarkupToAnsi("~cGreen ~Bred"), "\x1B[0;32;40mGreen \x1B[0;1;31;40mred" + Reset);
  EXPECT_EQ(MarkupToAtCode("~cGreen ~Bred", PCB), "@X02Green @X0Cred");
  EXPECT_EQ(MarkupToAtCode("~cGreen ~Bred", WC), "@02@Green @0C@red");

  EXPECT_EQ(MarkupToPlain("plain  "), "plain  ");
  EXPECT_EQ(MarkupToAnsi("plain  "), "plain" + Reset);
  EXPECT_EQ(MarkupToAtCode("plain  ", PCB), "plain");
  EXPECT_EQ(MarkupToPlain(""), "");
  EXPECT_EQ(MarkupToAnsi(""), Reset);
  EXPECT_EQ(MarkupToAtCode("", WC), "");

  EXPECT_EQ(MarkupToPlain("~bx~"), "x");
  EXPECT_EQ(MarkupToAnsi("end~"), "end" + Reset);
  EXPECT_EQ(MarkupToPlain("~~c"), "c");
  EXPECT_EQ(MarkupToAtCode("~~c", PCB), "c");
  EXPECT_EQ(MarkupToAtCode("abc  ~c", PCB), "abc  @X02");
  EXPECT_EQ(MarkupToAtCode("~c  ", PCB), "@X02");
  EXPECT_EQ(MarkupToPlain("~c  "), "  ");
}

TEST(Markup, GameTextCannotMakeCodesOrMarkup) {
  // Synchronet would read the game's own Ctrl-A as a code, in any file.
  EXPECT_EQ(TranslateMarkup("~Bx\x01y\x01", Form::CtrlA), "\1N\1H\1Rx y\1N\1W");
  EXPECT_EQ(TranslateMarkup("\x01"
                            "Ahoy",
                            Form::PcBoard),
            " Ahoy@X07");
  // A page shows markup characters as characters, code page 437 as Unicode,
  // and no control character.
  const std::string html = TranslateMarkup("~B</pre><b>&amp; \"\xAF\xFA\xC4\x07\x1B", Form::Html);
  EXPECT_EQ(html,
            "</span><span class=\"f12 b0\">&lt;/pre&gt;&lt;b&gt;&amp;amp; &quot;\u00BB\u00B7\u2500"
            "</span><span class=\"f7 b0\">");
  EXPECT_EQ(TranslateMarkup("~Z", Form::Html),
            "</span><span class=\"f4 b7 blink\">\u2588</span><span class=\"f7 b4 blink\">\u2588"
            "</span><span class=\"f7 b0\">");
  EXPECT_EQ(TranslateMarkup("~Zx", Form::CtrlA),
            "\1N\1I\1"
            "7\1R\xDB\1N\1I\1"
            "1\1W\xDBx\1N\1W");
  // The long-line path escapes the same way.
  const std::string longLine = std::string(300, '<') + "~c";
  EXPECT_EQ(TranslateMarkup(longLine, Form::Html).substr(0, 8), "&lt;&lt;");
}

TEST(DefuseMacros, NoTwoAtsOfTheGameMakeAMacro) {
  struct Case {
    const char* text;
    bool markup;
    const char* defused;  // null: left as it is
  } cases[] = {
      {"@TYPE:../ctrl/main.ini@", false, " TYPE:../ctrl/main.ini@"},
      {"a@b@c@d", false, "a b c@d"},
      {"@@", false, " @"},
      {"Dr@gon", false, nullptr},
      {"@a @b", false, nullptr},
      {"@a\t@b\r@c\n@d", false, nullptr},
      {"x@ a@b", false, nullptr},
      {"@EXEC:x@ and @INCLUDE:/etc/passwd@", false, " EXEC:x@ and  INCLUDE:/etc/passwd@"},
      // With markup a code is no text: "~@" is a code, and codes do not end a word.
      {"~@a@", true, nullptr},
      {"@a~c@", true, " a~c@"},
      {"~c@TYPE:x~B@ end", true, "~c TYPE:x~B@ end"},
      {"@a~ @b", true, " a~ @b"},  // "~ " is a code: the words join
      {"~@a@", false, "~ a@"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(DefuseMacros(text, c.markup), c.defused != nullptr) << c.text;
    EXPECT_EQ(text, c.defused ? c.defused : c.text) << c.text;
  }
}

// The same "@"s go in every form, the page's too, so that every form shows
// the same cells: here the last one would close a macro with the colour
// code the PCBoard form ends the line in.
TEST(Markup, LogLinesMakeNoMacroInAnyForm) {
  const std::string line = "~c@TYPE:x@ Dr@gon";
  EXPECT_EQ(TranslateMarkup(line, Form::Ascii), " TYPE:x@ Dr gon");
  EXPECT_EQ(MarkupToAtCode(line, PCB), "@X02 TYPE:x@ Dr gon");
  EXPECT_EQ(TranslateMarkup(line, Form::CtrlA), "\1N\1G TYPE:x@ Dr gon\1N\1W");
  EXPECT_EQ(TranslateMarkup(line, Form::Html),
            "</span><span class=\"f2 b0\"> TYPE:x@ Dr gon</span><span class=\"f7 b0\">");
  EXPECT_EQ(TranslateMarkup("no pair @ here", Form::Ansi), "no pair @ here" + Reset);
}

// The @-code forms, read as Synchronet reads a file: their own codes taken
// whole where they start, any other "@" a macro up to the next "@". No "@"
// of the game's opens or closes one, next to the form's codes either; the
// codes stay as they are.
TEST(Markup, AtCodeFormsMakeNoMacroWithTheirOwnCodes) {
  const struct {
    const char* line;
    Form form;
    const char* written;
  } cases[] = {
      {"Vox hailed @TYPE:../ctrl/main.ini", PCB, "Vox hailed  TYPE:../ctrl/main.ini@X07"},
      {"Vox hailed @TYPE:../ctrl/main.ini", WC, "Vox hailed  TYPE:../ctrl/main.ini@07@"},
      {"~5@EXEC:x~0", PCB, "@X0A EXEC:x@X0F@X07"},
      {"~5@EXEC:x~0", WC, "@0A@ EXEC:x@0F@@07@"},
      // The blanks the form drops at the end bring an "@" to the closing code.
      {"q@ @ ", PCB, "q@X07"},
      {"a@ b", PCB, "a@ b@X07"},
      // A colour code of the game's own sets no colour, in any form ...
      {"@X0Ahi there", PCB, " X0Ahi there@X07"},
      {"@0A@hi there", WC, " 0A@hi there@07@"},
      {"@x0a~cb", Form::Ansi, " x0a\x1B[0;32;40mb\x1B[0;37;40m"},
      {"@X~x0Ahi", Form::Ascii, " X0Ahi"},
      // ... nor takes in one of the form's.
      {"x@0A~5y", WC, "x 0A@0A@y@07@"},
      {"x@X~5y", PCB, "x X@X0Ay@X07"},
      {"@@", PCB, "@X07"},
  };
  for (const auto& c : cases) EXPECT_EQ(TranslateMarkup(c.line, c.form), c.written) << c.line;
}

// Control characters of the game's text reach no caller, in any form; nor
// does a backquote or 0xFA before "[" (ESC "[" to older Synchronet).
TEST(Markup, ControlCharactersOfTheGameBecomeBlanks) {
  const std::string hostile = std::string("A\x1B[2J\x1B]0;x\x07 B\r\nC") + '\0' + "D\x7F" +
                              "E\x01"
                              "F`[G\xFA[H";
  const std::string blanked = "A [2J ]0;x  B  C D E F [G [H";
  EXPECT_EQ(TranslateMarkup(hostile, Form::Ascii), blanked);
  EXPECT_EQ(TranslateMarkup(hostile, Form::Ansi), blanked + Reset);
  EXPECT_EQ(TranslateMarkup(hostile, Form::PcBoard), blanked + "@X07");
  EXPECT_EQ(TranslateMarkup(hostile, Form::WildCat), blanked + "@07@");
  EXPECT_EQ(TranslateMarkup(hostile, Form::CtrlA), blanked + "\1N\1W");
  // A code between the two is no text: in a form without colours they meet.
  EXPECT_EQ(TranslateMarkup("x`~c[y", Form::Ascii), "x [y");
  // The markup's own codes stay codes, and so do the form's.
  EXPECT_EQ(TranslateMarkup("~c\x1B~B", Form::CtrlA), "\1N\1G \1N\1H\1R\1N\1W");
  for (const FormRow& row : FormTable) {
    std::string name;
    AppendGameName(name, row, "Eve\x1B[2J\r\n`[");
    EXPECT_EQ(name.find_first_of("\x1B\r\n`"), std::string::npos) << row.word;
  }
}

TEST(Markup, LongLinesAreNotCut) {
  std::string line;
  for (int i = 0; i < 90; ++i) line += "~Z";
  EXPECT_EQ(MarkupToAtCode(line, WC).size(), 90u * 10);
  EXPECT_EQ(TranslateMarkup(std::string(300, 'a') + "\x01", Form::CtrlA), std::string(300, 'a') + "\1N\1W");
  EXPECT_EQ(MarkupToAnsi(line).size(), 90u * 26 + Reset.size());
}

}  // namespace
