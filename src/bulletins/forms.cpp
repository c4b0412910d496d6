#include "bulletins/forms.h"

namespace {

constexpr char Hex[] = "0123456789ABCDEF";

// The @-codes put blink in the background digit.
void AppendAtCodeDigits(std::string& out, Colour c) {
  out += Hex[(c.background & 7) + (c.blink ? 8 : 0)];
  out += Hex[c.foreground & 15];
}

constexpr std::size_t ColourKeys = 16 * 8 * 2;
std::size_t KeyOf(Colour c) { return (c.foreground & 15u) | (c.background & 7u) << 4 | (c.blink ? 128u : 0u); }
Colour ColourOfKey(std::size_t key) {
  return Colour{static_cast<std::uint8_t>(key & 15), static_cast<std::uint8_t>((key >> 4) & 7), (key & 128) != 0};
}

using ColourTexts = std::array<std::string, ColourKeys>;

ColourTexts MakeColourTexts(const FormRow& row) {
  ColourTexts texts;
  if (row.colour != nullptr)
    for (std::size_t key = 0; key < ColourKeys; ++key) row.colour(texts[key], ColourOfKey(key));
  return texts;
}

}  // namespace

void AnsiColour(std::string& out, Colour c) {
  out += AnsiColor(c.foreground + (c.blink ? BlinkOffset : 0), c.background);
}

void PcBoardColour(std::string& out, Colour c) {
  out += "@X";
  AppendAtCodeDigits(out, c);
}

void WildCatColour(std::string& out, Colour c) {
  out += '@';
  AppendAtCodeDigits(out, c);
  out += '@';
}

const std::string& ColourText(Form form, Colour c) {
  static const std::array<ColourTexts, FormCount> texts = [] {
    std::array<ColourTexts, FormCount> t;
    for (const FormRow& row : FormTable) t[IndexOf(row.form)] = MakeColourTexts(row);
    return t;
  }();
  return texts[IndexOf(form)][KeyOf(c)];
}

void AppendGameText(std::string& out, const FormRow& row, std::string_view text) {
  if (row.escape == nullptr)
    out.append(text);
  else
    row.escape(out, text);
}
