#include "bulletins/markup.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "console/ansi.h"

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

// The replacement of every code character in one form, made once, each in
// a slot of fixed size so that copying one is a single fixed-size move.
constexpr std::size_t SlotSize = 32;
struct Replacements {
  std::array<std::string, 256> of;
  std::array<std::array<char, SlotSize>, 256> slot{};
  bool slotsHoldAll = true;
};

Replacements MakeReplacements(Form form, AtCodeDialect dialect) {
  Replacements r;
  for (int code = 0; code < 256; ++code) {
    r.of[code] = Replacement(static_cast<char>(code), form, dialect);
    if (r.of[code].size() <= SlotSize)
      std::memcpy(r.slot[code].data(), r.of[code].data(), r.of[code].size());
    else
      r.slotsHoldAll = false;
  }
  return r;
}

const Replacements& ReplacementsOf(Form form, AtCodeDialect dialect) {
  static const Replacements plain = MakeReplacements(Form::Plain, AtCodeDialect::WildCat);
  static const Replacements ansi = MakeReplacements(Form::Ansi, AtCodeDialect::WildCat);
  static const Replacements pcBoard = MakeReplacements(Form::AtCode, AtCodeDialect::PCBoard);
  static const Replacements wildCat = MakeReplacements(Form::AtCode, AtCodeDialect::WildCat);
  if (form == Form::Plain) return plain;
  if (form == Form::Ansi) return ansi;
  return dialect == AtCodeDialect::PCBoard ? pcBoard : wildCat;
}

// Every "~" takes the character after it as its code; no replacement holds
// a "~", so one pass from left to right is enough.
void AppendTranslationBySegments(std::string& out, std::string_view line, const Replacements& r) {
  std::size_t i = 0;
  while (i < line.size()) {
    const std::size_t tilde = line.find('~', i);
    if (tilde == std::string_view::npos) {
      out.append(line.substr(i));
      break;
    }
    out.append(line.substr(i, tilde - i));
    if (tilde + 1 < line.size()) out += r.of[static_cast<std::uint8_t>(line[tilde + 1])];
    i = tilde + 2;
  }
}

// Short lines (a log holds many) are cut once at their codes and then put
// together in each form wanted: text and replacements are moved in pieces
// of fixed size between padded buffers, which may take a few bytes more
// than needed.
constexpr std::size_t ShortLine = 256, Piece = 32;

// The first "~" from p on, or end; reads whole words, up to 7 bytes past end.
const char* FindTilde(const char* p, const char* end) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t Ones = 0x0101010101010101ull, Tildes = Ones * '~', Tops = Ones * 0x80;
    for (; p < end; p += 8) {
      std::uint64_t word;
      std::memcpy(&word, p, 8);
      word ^= Tildes;
      // The lowest marked byte is the first zero byte, that is the first "~".
      const std::uint64_t marks = (word - Ones) & ~word & Tops;
      if (marks != 0) return std::min(end, p + std::countr_zero(marks) / 8);
    }
    return end;
  } else {
    const void* t = std::memchr(p, '~', static_cast<std::size_t>(end - p));
    return t != nullptr ? static_cast<const char*>(t) : end;
  }
}

// A line of text runs, each followed by a code (or by none: -1).
struct CutLine {
  char text[ShortLine + Piece];
  struct Run {
    std::uint16_t start, length;
    std::int16_t code;
  };
  Run runs[ShortLine / 2 + 1];
  int count = 0;
};

void Cut(std::string_view line, CutLine& cut) {
  const std::size_t n = line.size();
  std::memcpy(cut.text, line.data(), n);
  std::memset(cut.text + n, 0, Piece);
  const char* const begin = cut.text;
  const char* const end = begin + n;
  const char* p = begin;
  cut.count = 0;
  while (p < end) {
    const char* tilde = FindTilde(p, end);
    CutLine::Run& run = cut.runs[cut.count++];
    run.start = static_cast<std::uint16_t>(p - begin);
    run.length = static_cast<std::uint16_t>(tilde - p);
    // A "~" at the very end has no code and is dropped.
    run.code = tilde + 1 < end ? static_cast<std::uint8_t>(tilde[1]) : -1;
    if (run.code < 0) break;
    p = tilde + 2;
  }
}

// The room a short line's translation may take: every code at most a slot
// for its two characters, and a piece and a slot of the last moves.
constexpr std::size_t JoinRoom = ShortLine + (ShortLine / 2 + 1) * SlotSize + Piece + SlotSize;

// Into joined, of JoinRoom bytes; returns the length.
std::size_t Join(const CutLine& cut, const Replacements& r, char* joined) {
  char* w = joined;
  for (int k = 0; k < cut.count; ++k) {
    const CutLine::Run& run = cut.runs[k];
    const char* from = cut.text + run.start;
    std::memcpy(w, from, Piece);  // most runs are shorter than a piece
    if (run.length > Piece) std::memcpy(w + Piece, from + Piece, run.length - Piece);
    w += run.length;
    if (run.code >= 0) {
      std::memcpy(w, r.slot[run.code].data(), SlotSize);
      w += r.of[run.code].size();
    }
  }
  return static_cast<std::size_t>(w - joined);
}

// Blanks at the end of what was appended after start go.
void TrimAppended(std::string& out, std::size_t start) {
  std::size_t end = out.size();
  while (end > start && out[end - 1] == ' ') --end;
  out.resize(end);
}

const std::string& AnsiReset() {
  static const std::string reset = AnsiLightGray();
  return reset;
}

// The form's whole translation of a line, appended to out.
void AppendForm(std::string& out, std::string_view line, const CutLine* cut, Form form, AtCodeDialect dialect) {
  const Replacements& r = ReplacementsOf(form, dialect);
  if (cut != nullptr && r.slotsHoldAll) {
    char joined[JoinRoom];
    std::size_t length = Join(*cut, r, joined);
    if (form != Form::Plain)
      while (length > 0 && joined[length - 1] == ' ') --length;
    out.append(joined, length);
  } else {
    const std::size_t start = out.size();
    AppendTranslationBySegments(out, line, r);
    if (form != Form::Plain) TrimAppended(out, start);
  }
  if (form == Form::Ansi) out += AnsiReset();
}

}  // namespace

void AppendMarkupForms(std::string_view line, AtCodeDialect dialect, std::string* plain, std::string* ansi,
                       std::string* atCode) {
  CutLine cut;
  const bool isShort = line.size() <= ShortLine;
  if (isShort) Cut(line, cut);
  const CutLine* c = isShort ? &cut : nullptr;
  if (plain != nullptr) AppendForm(*plain, line, c, Form::Plain, dialect);
  if (ansi != nullptr) AppendForm(*ansi, line, c, Form::Ansi, dialect);
  if (atCode != nullptr) AppendForm(*atCode, line, c, Form::AtCode, dialect);
}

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
  std::string out;
  AppendMarkupForms(line, AtCodeDialect::WildCat, &out, nullptr, nullptr);
  return out;
}

std::string MarkupToAnsi(const std::string& line) {
  std::string out;
  AppendMarkupForms(line, AtCodeDialect::WildCat, nullptr, &out, nullptr);
  return out;
}

std::string MarkupToAtCode(const std::string& line, AtCodeDialect dialect) {
  std::string out;
  AppendMarkupForms(line, dialect, nullptr, nullptr, &out);
  return out;
}
