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
// The line must outlive the prepared form.
void PrepareMarkup(std::string_view line, MarkupLine& prepared);
void AppendMarkup(std::string& out, const MarkupLine& prepared, Form form);
// One line in one form.
std::string TranslateMarkup(std::string_view line, Form form);
