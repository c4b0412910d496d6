// The host game's "~" colour markup: every "~" and the code character after
// it become the code of the colour in a bulletin form (nothing in a form
// without colours).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bulletins/forms.h"

namespace bulletins {

// A line cut once at its codes, so that it is translated into several
// forms without scanning it again. The fields are the translator's own.
struct MarkupLine {
  static constexpr std::size_t ShortLine = 256, Piece = 32;
  struct Run {
    std::uint16_t start, length;
    std::int16_t code;  // -1: none
  };
  std::string_view line;
  bool isCut = false;     // lines longer than ShortLine are translated from line
  bool hasAt = false;     // an "@" anywhere in line
  bool mayBlank = false;  // a character anywhere in line that may change (BlankControls, BoardCodes but "@")
  char text[ShortLine + Piece];
  Run runs[ShortLine / 2 + 1];
  int count = 0;
};
// The line must outlive the prepared form. lineEnd follows the translation
// (a bulletin's line end).
void PrepareMarkup(std::string_view line, MarkupLine& prepared);
void AppendMarkup(std::string& out, const MarkupLine& prepared, Form form, std::string_view lineEnd = {});

// A line of the game's text (the daily log), prepared for every form: with
// its control characters blanked (BlankControls) and starting no code of
// any board (BoardCodes) nor a Synchronet @-macro, decided on the line as
// each form writes it, its own codes in, so that game text next to them
// counts too. The @-code forms' own codes (PCBoard "@Xhh", WildCat "@hh@")
// are taken whole where they start; any other "@" tries a macro up to the
// next "@". An "@" of the game's that would open or close such a pair
// without white space inside, or start a colour code, becomes a blank.
struct GameLine {
  MarkupLine asIs;             // the line where no form changes it
  MarkupLine plain, coloured;  // else: the forms without colours, and those with them
  std::string plainText, colouredText;
  bool changed = false;
};
void PrepareGameLine(std::string_view line, GameLine& prepared);
void AppendGameLine(std::string& out, const GameLine& prepared, Form form, std::string_view lineEnd = {});
// For a writer of many game lines in one form straight into a buffer (the
// journals): the form's tables, looked up once. The fields are the
// translator's own.
struct MarkupWriter {
  using Join = char* (*)(char* w, const MarkupLine& cut, const MarkupWriter& writer);
  Form form = Form::Ascii;
  const void* replacements = nullptr;
  std::string_view lineEnd;
  Join join = nullptr;  // none: every line is appended
  std::array<char, 8> paddedLineEnd{};
};
MarkupWriter MarkupWriterOf(Form form, std::string_view lineEnd);
// The most WriteGameLine writes from its start.
constexpr std::size_t JoinRoom =
    MarkupLine::ShortLine + (MarkupLine::ShortLine / 2 + 1) * 32 + MarkupLine::Piece + 32 + 8;
// Writes the line's translation and line end at w, in fixed-size moves that
// may write up to JoinRoom bytes, and returns the end of the translation;
// or returns nullptr, writing nothing, for a line that AppendGameLine must
// append (a long one, or a form that escapes or tidies its text).
char* WriteGameLine(char* w, const GameLine& prepared, const MarkupWriter& writer);
// One log line in one form.
std::string TranslateMarkup(std::string_view line, Form form);
// A line of the "~" markup as runs of text in one colour each, the line
// starting in light gray; the alarm is its two blocks. For the forms that
// carry colours as data (JSON).
struct ColourRun {
  Colour colour;
  std::string text;  // code page 437
};
std::vector<ColourRun> MarkupRuns(std::string_view line);

}  // namespace bulletins
