#include "bulletins/forms.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "console/ansi.h"
#include "platform/screen.h"

namespace bulletins {

namespace {

constexpr char Hex[] = "0123456789ABCDEF";
constexpr char CtrlA = '\x01';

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

// Into fresh texts, in place.
void MakeColourTexts(const FormRow& row, ColourTexts& texts) {
  if (row.colour != nullptr)
    for (std::size_t key = 0; key < ColourKeys; ++key) row.colour(texts[key], ColourOfKey(key));
}

// The page's own style: the 16 colours of the PC palette, a black page, a
// monospace font, and blink that stops for readers who ask for less motion.
// A line never wraps: in a box 80ch wide the eighty cells of a line's runs
// do not always fit (the glyphs' advance is rounded), and a line longer
// than 80 is the caller's line too. A narrow screen scrolls sideways.
constexpr const char* PaletteHex[16] = {"#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA",
                                        "#AA5500", "#AAAAAA", "#555555", "#5555FF", "#55FF55", "#55FFFF",
                                        "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF"};

std::string HtmlStyle() {
  std::string style =
      "body{margin:0;background:#000000}\n"
      "pre{margin:0;padding:8px;white-space:pre;"
      "font-family:\"DejaVu Sans Mono\",\"Liberation Mono\",Menlo,Consolas,\"Courier New\",monospace;"
      "font-size:16px;line-height:1.2}\n";
  for (int k = 0; k < 16; ++k) style += ".f" + std::to_string(k) + "{color:" + PaletteHex[k] + "}\n";
  for (int k = 0; k < 8; ++k) style += ".b" + std::to_string(k) + "{background-color:" + PaletteHex[k] + "}\n";
  style +=
      ".blink{animation:blink 1s step-end infinite}\n"
      "@keyframes blink{50%{color:transparent}}\n"
      "@media (prefers-reduced-motion:reduce){.blink{animation:none}}\n";
  return style;
}

}  // namespace

void AnsiColour(std::string& out, Colour c) {
  out += console::AnsiColourText(c.foreground + (c.blink ? console::BlinkOffset : 0), c.background);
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

// Synchronet keeps high intensity, blink and background across a colour
// letter, so every colour starts from "normal".
void CtrlAColour(std::string& out, Colour c) {
  // Synchronet's background digits are ANSI's colour order; its foreground
  // letters are by PC colour.
  constexpr char ForegroundLetter[8] = {'K', 'B', 'G', 'C', 'R', 'M', 'Y', 'W'};
  out += CtrlA;
  out += 'N';
  if (c.foreground >= 8) (out += CtrlA) += 'H';
  if (c.blink) (out += CtrlA) += 'I';
  if ((c.background & 7) != 0) (out += CtrlA) += static_cast<char>('0' + console::AnsiColourOrder[c.background & 7]);
  (out += CtrlA) += ForegroundLetter[c.foreground & 7];
}

// Stateless: every colour closes the run before it, and the page opens the
// first run and closes the last.
void HtmlColour(std::string& out, Colour c) {
  out += "</span><span class=\"f" + std::to_string(c.foreground & 15) + " b" + std::to_string(c.background & 7);
  out += c.blink ? " blink\">" : "\">";
}

// Mystic, WWIV, Renegade and Synchronet with Renegade codes read "|" and
// two digits alike up to 23; from 24 on each reads blink, a bright
// background or nothing, so the form has no blink. A foreground code
// keeps the background on every one of them, so the background follows.
void PipeColour(std::string& out, Colour c) {
  const auto code = [&](int n) {
    out += '|';
    out += static_cast<char>('0' + n / 10);
    out += static_cast<char>('0' + n % 10);
  };
  code(c.foreground & 15);
  code(16 + (c.background & 7));
}

void AnsiHead(std::string& out, std::string_view) {
  out += console::AnsiClearScreenCode;
  out += console::AnsiHomeCode;
  out += "\r\n";
}

void AtCodeHead(std::string& out, std::string_view) { out += "@CLS@\r\n"; }

// Synchronet reads no @-macro after "@NOCODE@" in the file: whatever the
// names hold, they are shown as text.
void CtrlAHead(std::string& out, std::string_view) { ((out += "@NOCODE@") += CtrlA) += "L\r\n"; }

// The clear screen leaves the first row empty in every form: here too.
void HtmlHead(std::string& out, std::string_view title) {
  static const std::string style = HtmlStyle();
  out +=
      "<!DOCTYPE html>\n"
      "<html lang=\"en\">\n"
      "<head>\n"
      "<meta charset=\"utf-8\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>";
  HtmlText(out, title);
  out += "</title>\n<style>\n";
  out += style;
  out += "</style>\n</head>\n<body>\n<pre><span class=\"f7 b0\">\n";
}

// No board shares a code that clears the screen and the form holds no
// escape code: the first line stays empty, as it does after the clear
// screen of the other forms, and the board clears the screen as it does
// for its display files.
void PipeHead(std::string& out, std::string_view) { out += "\r\n"; }

void AnsiTail(std::string& out) { AnsiColour(out, LightGray); }

void PipeTail(std::string& out) { PipeColour(out, LightGray); }

void HtmlTail(std::string& out) { out += "</span></pre>\n</body>\n</html>\n"; }

void CtrlAText(std::string& out, std::string_view text) {
  const std::size_t start = out.size();
  out.append(text);
  for (std::size_t k = start; k < out.size(); ++k)
    if (out[k] == CtrlA) out[k] = ' ';
}

void HtmlText(std::string& out, std::string_view text) {
  for (char ch : text) {
    const auto code = static_cast<std::uint8_t>(ch);
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default:
        // Control characters have no place in a page: a blank stands in.
        if (code < 32)
          out += ' ';
        else if (code < 128)
          out += ch;
        else
          out += platform::Cp437ToUtf8(code);
    }
  }
}

// Game text is escaped, so the only '">' followed by "</span>" is the end
// of a run's opening tag with no text after it.
void HtmlDropEmptyRuns(std::string& out, std::size_t start) {
  constexpr std::string_view Empty = "\"></span>", Open = "<span";
  for (std::size_t at = out.find(Empty, start); at != std::string::npos; at = out.find(Empty, start)) {
    const std::size_t open = out.rfind(Open, at);
    if (open == std::string::npos || open < start) {
      start = at + Empty.size();
      continue;
    }
    out.erase(open, at + Empty.size() - open);
    start = open;
  }
}

// Made at the first use of each form: a run makes only some of them.
const std::string& ColourText(Form form, Colour c) {
  static std::array<std::unique_ptr<ColourTexts>, FormCount> made;
  std::unique_ptr<ColourTexts>& texts = made[IndexOf(form)];
  if (!texts) {
    texts = std::make_unique<ColourTexts>();
    MakeColourTexts(FormOf(form), *texts);
  }
  return (*texts)[KeyOf(c)];
}

void AppendGameText(std::string& out, const FormRow& row, std::string_view text) {
  if (row.escape == nullptr)
    out.append(text);
  else
    row.escape(out, text);
}

namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAnyHex(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

const BoardCode* BoardCodeOf(char starter) {
  for (const BoardCode& code : BoardCodes)
    if (code.starter == starter) return &code;
  return nullptr;
}

// The name as the form writes it, the colour codes put in after the
// starters at keptAt and the colour code or blank after the name
// included: its characters' origins, -1 for the form's own.
void WriteNameWithOrigins(std::string_view name, const FormRow& row, Colour shownIn,
                          const std::vector<std::size_t>& keptAt, std::string& written, std::vector<int>& origin) {
  const std::string colour = row.colour != nullptr ? ColourText(row.form, shownIn) : std::string(" ");
  std::size_t next = 0;
  for (std::size_t k = 0; k < name.size(); ++k) {
    written += name[k];
    origin.push_back(static_cast<int>(k));
    if (next < keptAt.size() && keptAt[next] == k) {
      written += colour;
      origin.insert(origin.end(), colour.size(), -1);
      ++next;
    }
  }
  written += colour;
  origin.insert(origin.end(), colour.size(), -1);
}

// Until nothing changes, as the name is written in every form, so that
// every form shows the same cells: the starters no colour code keeps take
// their stand-in, and an "@" that opens or closes a macro (with a colour
// code put in after a starter too) a blank; and in row's form, the
// starters a colour code keeps take their stand-in where the form has no
// colours. Returns the starters that keep their cell in row's form with a
// colour code after them.
std::vector<std::size_t> DefuseName(std::string& clean, const FormRow& row, Colour shownIn) {
  for (;;) {
    bool changed = false;
    std::vector<std::size_t> kept;
    for (const FormRow& other : FormTable) {
      std::string written;
      std::vector<int> origin;
      WriteNameWithOrigins(clean, other, shownIn, {}, written, origin);
      const CodeStarts starts = FindCodeStarts(written, origin, other);
      for (std::size_t at : starts.standIns) {
        const BoardCode* code = BoardCodeOf(clean[at]);  // none: an "@" blanked as a macro's
        if (code == nullptr || (code->colourKeepsCell && other.form != row.form)) continue;
        clean[at] = code->standIn;
        changed = true;
      }
      written.clear();
      origin.clear();
      WriteNameWithOrigins(clean, other, shownIn, starts.colours, written, origin);
      for (std::size_t at : FindMacroAts(written, origin, other.form)) {
        clean[at] = ' ';
        changed = true;
      }
      if (other.form == row.form) kept = starts.colours;
    }
    if (!changed) return kept;
  }
}

}  // namespace

bool AnyCharacterFollows(std::string_view) { return true; }
bool LetterFollows(std::string_view after) { return !after.empty() && IsLetter(after[0]); }
bool LetterOrDigitFollows(std::string_view after) {
  return !after.empty() && (IsLetter(after[0]) || IsDigit(after[0]));
}
// Synchronet takes hex digits of either case.
bool HexColourFollows(std::string_view after) {
  if (after.size() < 3) return false;
  if (after[0] == 'X') return IsAnyHex(after[1]) && IsAnyHex(after[2]);
  return IsAnyHex(after[0]) && IsAnyHex(after[1]) && after[2] == '@';
}

const BoardCode* BoardCodeAt(std::string_view written, std::size_t at) {
  for (const BoardCode& code : BoardCodes)
    if (written[at] == code.starter && code.makesCode(written.substr(at + 1))) return &code;
  return nullptr;
}

CodeStarts FindCodeStarts(std::string_view written, const std::vector<int>& origin, const FormRow& row) {
  CodeStarts starts;
  for (std::size_t i = 0; i < written.size(); ++i) {
    if (origin[i] < 0 || !MayStartCode(static_cast<unsigned char>(written[i]))) continue;
    const BoardCode* code = BoardCodeAt(written, i);
    if (code == nullptr) continue;
    const auto at = static_cast<std::size_t>(origin[i]);
    if (!code->colourKeepsCell || row.colour == nullptr)
      starts.standIns.push_back(at);
    else if (row.readByBoards)
      starts.colours.push_back(at);
  }
  return starts;
}

std::vector<std::size_t> FindMacroAts(std::string_view written, const std::vector<int>& origin, Form form) {
  std::vector<std::size_t> ats;
  for (std::size_t i = 0; i < written.size(); ++i) {
    if (written[i] != '@') continue;
    if (origin[i] < 0) {
      i += std::max<std::size_t>(AtCodeLength(written, i, form), 1) - 1;  // the form's own, taken whole
      continue;
    }
    std::size_t next = i + 1;
    while (next < written.size() && written[next] != '@' && !IsWhite(written[next])) ++next;
    if (next < written.size() && written[next] == '@') ats.push_back(static_cast<std::size_t>(origin[i]));
  }
  return ats;
}

std::size_t AtCodeLength(std::string_view text, std::size_t at, Form form) {
  const auto upperHex = [](char c) { return IsDigit(c) || (c >= 'A' && c <= 'F'); };
  if (at + 3 >= text.size() || text[at] != '@') return 0;
  if (form == Form::PcBoard) return text[at + 1] == 'X' && upperHex(text[at + 2]) && upperHex(text[at + 3]) ? 4 : 0;
  if (form == Form::WildCat) return upperHex(text[at + 1]) && upperHex(text[at + 2]) && text[at + 3] == '@' ? 4 : 0;
  return 0;
}

// A starter whose code a colour code breaks gets the colour in force (the
// name's) right after it; the others their stand-in.
void AppendGameName(std::string& out, const FormRow& row, std::string_view name, Colour shownIn) {
  const bool changes = std::any_of(name.begin(), name.end(), [](char c) {
    return MayBeBlanked(static_cast<unsigned char>(c)) || MayStartCode(static_cast<unsigned char>(c));
  });
  if (!changes) {
    AppendGameText(out, row, name);
    return;
  }
  std::string clean(name);
  BlankControls(clean, false);
  DefuseMacros(clean, false);
  std::size_t from = 0;
  for (std::size_t at : DefuseName(clean, row, shownIn)) {
    AppendGameText(out, row, std::string_view(clean).substr(from, at + 1 - from));
    out += ColourText(row.form, shownIn);
    from = at + 1;
  }
  AppendGameText(out, row, std::string_view(clean).substr(from));
}

bool BlankControls(std::string& text, bool markup) {
  bool changed = false;
  std::size_t before = std::string::npos;  // the text character before this one
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (markup && text[k] == '~') {
      ++k;
      continue;
    }
    const auto c = static_cast<unsigned char>(text[k]);
    if (c < 32 || c == 127) {
      text[k] = ' ';
      changed = true;
    } else if (c == '[' && before != std::string::npos && (text[before] == '`' || text[before] == '\xFA')) {
      text[before] = ' ';
      changed = true;
    }
    before = k;
  }
  return changed;
}

bool DefuseMacros(std::string& text, bool markup) {
  if (text.find('@') == std::string::npos) return false;
  auto blank = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; };
  // The text's characters, without the markup's codes.
  std::vector<std::size_t> at;
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (markup && text[k] == '~') {
      ++k;
      continue;
    }
    at.push_back(k);
  }
  bool changed = false;
  std::size_t open = std::string::npos;  // the last "@" of the current word
  for (std::size_t k : at) {
    if (blank(text[k])) {
      open = std::string::npos;
    } else if (text[k] == '@') {
      if (open != std::string::npos) {
        text[open] = ' ';
        changed = true;
      }
      open = k;
    }
  }
  return changed;
}

}  // namespace bulletins
