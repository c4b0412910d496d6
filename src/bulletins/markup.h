// The host game's "~" colour markup: every "~" and the code character after
// it become the code of the colour in a bulletin form (nothing in a form
// without colours).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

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
  bool isCut = false;  // lines longer than ShortLine are translated from line
  char text[ShortLine + Piece];
  Run runs[ShortLine / 2 + 1];
  int count = 0;
};
// The line must outlive the prepared form. lineEnd follows the translation
// (a bulletin's line end).
void PrepareMarkup(std::string_view line, MarkupLine& prepared);
void AppendMarkup(std::string& out, const MarkupLine& prepared, Form form, std::string_view lineEnd = {});

// A line of the game's text (the daily log), prepared for every form: as it
// is, and, when it would make an @-macro, also without it for the forms
// that defuse them.
struct GameLine {
  MarkupLine asIs, defused;
  std::string defusedText;
  bool hasMacro = false;
};
void PrepareGameLine(std::string_view line, GameLine& prepared);
void AppendGameLine(std::string& out, const GameLine& prepared, Form form, std::string_view lineEnd = {});
// One log line in one form.
std::string TranslateMarkup(std::string_view line, Form form);
