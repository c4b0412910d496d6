#include "bulletins/markup.h"

#include "console/ansi.h"
#include "util/text.h"

namespace {

constexpr int Blink = 128;

struct MarkupColor {
  char code;
  int foreground, background;
  std::string (*ansi)();
};

constexpr MarkupColor MarkupColors[] = {
    {'0', 15, 0, AnsiWhite},        {'H', 15, 0, AnsiWhite},
    {'1', 3, 0, AnsiCyan},          {'g', 3, 0, AnsiCyan},
    {'2', 14, 0, AnsiYellow},       {'7', 14, 0, AnsiYellow},
    {'D', 14, 0, AnsiYellow},       {'3', 5, 0, AnsiMagenta},
    {'f', 5, 0, AnsiMagenta},       {'4', 15, 1, AnsiWhiteOnBlue},
    {'5', 10, 0, AnsiLightGreen},   {'C', 10, 0, AnsiLightGreen},
    {'6', 12 + Blink, 0, AnsiBlinkLightRed},
    {'A', 8, 0, AnsiDarkGray},      {'B', 12, 0, AnsiLightRed},
    {'E', 9, 0, AnsiLightBlue},     {'F', 13, 0, AnsiLightMagenta},
    {'G', 11, 0, AnsiLightCyan},    {'I', 1, 7, AnsiBlueOnLightGray},
    {'J', 4, 7, AnsiRedOnLightGray}, {'K', 14, 1, AnsiYellowOnBlue},
    {'b', 4, 0, AnsiRed},           {'c', 2, 0, AnsiGreen},
    {'d', 6, 0, AnsiBrown},         {'e', 1, 0, AnsiBlue},
    {'r', 1, 0, AnsiBlue},          {'h', 7, 0, AnsiLightGray},
    {'i', 7, 0, AnsiLightGray},     {'q', 9 + Blink, 0, AnsiBlinkLightBlue},
};

const MarkupColor* FindColor(char code) {
  for (const MarkupColor& c : MarkupColors)
    if (c.code == code) return &c;
  return nullptr;
}

enum class Form { Plain, Ansi, AtCode };

const std::string FullBlock(1, '\xDB');

std::string Replacement(char code, Form form, AtCodeDialect dialect) {
  if (form == Form::Plain) return {};
  if (code == 'Z') {
    if (form == Form::Ansi) return AnsiBlinkRedOnLightGray() + FullBlock + AnsiBlinkLightGrayOnRed() + FullBlock;
    return AtCodeColor(dialect, 4 + Blink, 7) + FullBlock + AtCodeColor(dialect, 7 + Blink, 4) + FullBlock;
  }
  const MarkupColor* c = FindColor(code);
  if (c == nullptr) return {};
  return form == Form::Ansi ? c->ansi() : AtCodeColor(dialect, c->foreground, c->background);
}

// Every "~" takes the character after it as its code; no replacement holds
// a "~", so one pass from left to right is enough.
std::string Translate(const std::string& line, Form form, AtCodeDialect dialect) {
  std::string out;
  out.reserve(line.size());
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '~') {
      out += line[i];
    } else if (i + 1 < line.size()) {
      out += Replacement(line[++i], form, dialect);
    }
  }
  return out;
}

}  // namespace

std::string AtCodeColor(AtCodeDialect dialect, int foreground, int background) {
  static const char Hex[] = "0123456789ABCDEF";
  if (foreground > 15) {
    foreground -= Blink;
    background += 8;
  }
  std::string code = dialect == AtCodeDialect::PCBoard ? "@X" : "@";
  code += Hex[background & 15];
  code += Hex[foreground & 15];
  if (dialect == AtCodeDialect::WildCat) code += '@';
  return code;
}

std::string MarkupToPlain(const std::string& line) {
  return Translate(line, Form::Plain, AtCodeDialect::WildCat);
}

std::string MarkupToAnsi(const std::string& line) {
  return TrimRight(Translate(line, Form::Ansi, AtCodeDialect::WildCat)) + AnsiLightGray();
}

std::string MarkupToAtCode(const std::string& line, AtCodeDialect dialect) {
  return TrimRight(Translate(line, Form::AtCode, dialect));
}
