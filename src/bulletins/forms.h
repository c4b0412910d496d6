// The bulletin forms: one row per form says everything that sets one form
// apart from another. Ranking and journal bulletins and the markup
// translation take a form's row; nothing else lists the forms.
//
// Adding a form: a value of Form, its row in FormTable (forms.cpp) and, for
// a form with colours, its colour writer.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

enum class Form { Ascii, Ansi, PcBoard, WildCat };
constexpr std::size_t FormCount = 4;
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

extern const std::array<FormRow, FormCount> FormTable;
inline const FormRow& FormOf(Form form) { return FormTable[IndexOf(form)]; }

// The forms a run makes, by IndexOf.
using FormSet = std::array<bool, FormCount>;

// The colour writers.
void AnsiColour(std::string& out, Colour c);
void PcBoardColour(std::string& out, Colour c);  // "@X" background and foreground digit
void WildCatColour(std::string& out, Colour c);  // "@", the two digits, "@"

// The code of a colour in a form, made once per form and colour; empty in
// a form without colours.
const std::string& ColourText(Form form, Colour c);
// Text from the game's files as the form writes it.
void AppendGameText(std::string& out, const FormRow& row, std::string_view text);
