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
  bool mayBlank = false;  // a character anywhere in line that BlankControls may change
  char text[ShortLine + Piece];
  Run runs[ShortLine / 2 + 1];
  int count = 0;
};
// The line must outlive the prepared form. lineEnd follows the translation
// (a bulletin's line end).
void PrepareMarkup(std::string_view line, MarkupLine& prepared);
void AppendMarkup(std::string& out, const MarkupLine& prepared, Form form, std::string_view lineEnd = {});

// A line of the game's text (the daily log), prepared for every form: with
// its control characters blanked (BlankControls), and, when it would make
// an @-macro, also without it for the forms that defuse them. The @-code
// forms decide on the line as they write it, read as Synchronet reads a
// file: the form's own codes (PCBoard "@Xhh", WildCat "@hh@") are taken
// whole where they start, and any other "@" tries a macro up to the next
// "@". No "@" of the game's may open or close such a pair without white
// space inside (nor start a code that takes in a code of the form's own):
// it becomes a blank, and the form's codes stay as they are.
struct GameLine {
  MarkupLine asIs, defused;
  std::string cleanText, defusedText;
  bool hasMacro = false;
  std::array<MarkupLine, 2> atCoded;  // PCBoard, WildCat
  std::array<std::string, 2> atCodedText;
  std::array<bool, 2> atCodedChanged{};
};
// Whether the @-code form's own code starts at text[at], and its length
// (0 for none): "@X" and two hex digits, or "@", two hex digits and "@".
std::size_t AtCodeLength(std::string_view text, std::size_t at, Form form);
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
  bool defuses = false;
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
