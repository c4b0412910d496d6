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

#include "console/ansi.h"

// In the order the forms are made and reported.
enum class Form { Ascii, Ansi, PcBoard, WildCat };
constexpr std::size_t IndexOf(Form form) { return static_cast<std::size_t>(form); }

// A colour of the PC text palette: foreground 0-15, background 0-7.
struct Colour {
  std::uint8_t foreground = 7;
  std::uint8_t background = 0;
  bool blink = false;
};

struct FormRow {
  Form form;
  const char* option;     // the switch that asks for it, without "/"
  const char* help;       // its line on the help screen
  const char* word;       // its name in the status lines
  const char* extension;  // of its file names ("" for none)
  // Appends the code of a colour; null for a form without colours.
  void (*colour)(std::string& out, Colour c);
  const char* clearScreen;  // the first line of its files; null for none
  bool trimsTrailingBlanks;  // of a translated log line
  // Ends every translated log line and the file in light grey, so the
  // board's own text after it is not coloured by it.
  bool resetsColour;
  // Appends text from the game's files; null to write it as it is.
  void (*escape)(std::string& out, std::string_view text);
};

// The colour writers.
void AnsiColour(std::string& out, Colour c);
void PcBoardColour(std::string& out, Colour c);  // "@X" background and foreground digit
void WildCatColour(std::string& out, Colour c);  // "@", the two digits, "@"

// One row per form, at the index of its form.
inline constexpr auto FormTable = std::to_array<FormRow>({
    {Form::Ascii, "ASCII", "Specifies that you want ASCII bulletins.", "ASCII", ".ASC", nullptr, nullptr, false,
     false, nullptr},
    {Form::Ansi, "ANSI", "Specifies that you want ANSI bulletins.", "ANSI", ".ANS", AnsiColour, AnsiClearScreenCode,
     true, true, nullptr},
    {Form::PcBoard, "PCB", "Specifies that you want PCBoard compatible bulletins.", "@Code", "", PcBoardColour,
     "@CLS@", true, false, nullptr},
    {Form::WildCat, "WC", "Specifies that you want WildCat compatible bulletins.", "@Code", "", WildCatColour,
     "@CLS@", true, false, nullptr},
});
constexpr std::size_t FormCount = FormTable.size();
static_assert([] {
  for (std::size_t k = 0; k < FormCount; ++k)
    if (IndexOf(FormTable[k].form) != k) return false;
  return true;
}(), "every row of FormTable stands at the index of its form");

inline const FormRow& FormOf(Form form) { return FormTable[IndexOf(form)]; }

// The forms a run makes, by IndexOf.
using FormSet = std::array<bool, FormCount>;

// The code of a colour in a form, made once per form and colour; empty in
// a form without colours.
const std::string& ColourText(Form form, Colour c);
// Text from the game's files as the form writes it.
void AppendGameText(std::string& out, const FormRow& row, std::string_view text);
