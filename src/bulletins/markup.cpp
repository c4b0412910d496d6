#include "bulletins/markup.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace bulletins {

namespace {

struct MarkupColour {
  char code;
  Colour colour;
};

constexpr MarkupColour MarkupColours[] = {
    {'0', {15, 0}},       {'H', {15, 0}}, {'1', {3, 0}},  {'g', {3, 0}},  {'2', {14, 0}},      {'7', {14, 0}},
    {'D', {14, 0}},       {'3', {5, 0}},  {'f', {5, 0}},  {'4', {15, 1}}, {'5', {10, 0}},      {'C', {10, 0}},
    {'6', {12, 0, true}}, {'A', {8, 0}},  {'B', {12, 0}}, {'E', {9, 0}},  {'F', {13, 0}},      {'G', {11, 0}},
    {'I', {1, 7}},        {'J', {4, 7}},  {'K', {14, 1}}, {'b', {4, 0}},  {'c', {2, 0}},       {'d', {6, 0}},
    {'e', {1, 0}},        {'r', {1, 0}},  {'h', {7, 0}},  {'i', {7, 0}},  {'q', {9, 0, true}},
};

// "~Z", the alarm: two flashing blocks in swapped colours.
constexpr char AlarmCode = 'Z';
constexpr Colour AlarmFirst{4, 7, true}, AlarmSecond{7, 4, true};
constexpr std::string_view FullBlock = "\xDB";

std::string Replacement(char code, const FormRow& row) {
  if (row.colour == nullptr) return {};
  if (code == AlarmCode) {
    std::string alarm = ColourText(row.form, AlarmFirst);
    AppendGameText(alarm, row, FullBlock);  // a character of code page 437, as the form writes those
    alarm += ColourText(row.form, AlarmSecond);
    AppendGameText(alarm, row, FullBlock);
    return alarm;
  }
  for (const MarkupColour& c : MarkupColours)
    if (c.code == code) return ColourText(row.form, c.colour);
  return {};
}

// The replacement of every code character in one form, made once, each in
// a slot of fixed size so that copying one is a single fixed-size move of
// the form's width: the room of its longest replacement, none in a form
// without colours.
constexpr std::size_t SlotSize = 32;
struct Replacements {
  std::array<std::string, 256> of;
  std::array<std::array<char, SlotSize>, 256> slot{};
  std::array<std::uint8_t, 256> length{};
  std::size_t width = 0;  // 0, 16 or SlotSize
  bool slotsHoldAll = true;
  // The colour every line of a form with colours ends in, likewise.
  std::array<char, SlotSize> lineColour{};
  std::size_t lineColourLength = 0;
};

// Into a fresh r, in place: the tables are too large to pass around.
void MakeReplacements(const FormRow& row, Replacements& r) {
  std::size_t longest = 0;
  for (std::size_t code = 0; code < 256; ++code) {
    r.of[code] = Replacement(static_cast<char>(code), row);
    longest = std::max(longest, r.of[code].size());
    if (r.of[code].size() <= SlotSize) {
      std::memcpy(r.slot[code].data(), r.of[code].data(), r.of[code].size());
      r.length[code] = static_cast<std::uint8_t>(r.of[code].size());
    } else {
      r.slotsHoldAll = false;
    }
  }
  r.width = longest == 0 ? 0 : longest <= 16 ? 16 : SlotSize;
  if (row.colour != nullptr) {
    const std::string& end = ColourText(row.form, LightGray);
    if (end.size() <= SlotSize) std::memcpy(r.lineColour.data(), end.data(), end.size());
    r.slotsHoldAll = r.slotsHoldAll && end.size() <= SlotSize;
    r.lineColourLength = end.size();
  }
}

// Made at the first use of each form: a run makes only some of them. The
// pointers are looked at for every line, the tables only where they are used.
const Replacements& ReplacementsOf(Form form) {
  static std::array<std::unique_ptr<Replacements>, FormCount> made;
  std::unique_ptr<Replacements>& r = made[IndexOf(form)];
  if (!r) {
    r = std::make_unique<Replacements>();
    MakeReplacements(FormOf(form), *r);
  }
  return *r;
}

// Every "~" takes the character after it as its code; no replacement holds
// a "~", so one pass from left to right is enough.
void AppendTranslationBySegments(std::string& out, std::string_view line, const FormRow& row, const Replacements& r) {
  std::size_t i = 0;
  while (i < line.size()) {
    const std::size_t tilde = line.find('~', i);
    if (tilde == std::string_view::npos) {
      AppendGameText(out, row, line.substr(i));
      break;
    }
    AppendGameText(out, row, line.substr(i, tilde - i));
    if (tilde + 1 < line.size()) out += r.of[static_cast<std::uint8_t>(line[tilde + 1])];
    i = tilde + 2;
  }
}

// A character that BlankControls may change or that may start a board's
// code ("@" is looked for on its own).
bool MayChange(char c) {
  const auto u = static_cast<unsigned char>(c);
  return MayBeBlanked(u) || (MayStartCode(u) && c != '@');
}

bool AnyMayBeBlanked(std::string_view line) { return std::any_of(line.begin(), line.end(), MayChange); }

// Short lines (a log holds many) are cut once at their codes and then put
// together in each form wanted: text and replacements are moved in pieces
// of fixed size between padded buffers, which may take a few bytes more
// than needed.
constexpr std::size_t ShortLine = MarkupLine::ShortLine, Piece = MarkupLine::Piece;

// The runs are found in the line itself: reading the copy just made for
// the moves of Join at once would wait for its stores.
// The first "~" from p on, or end: whole words while they fit, then bytes.
const char* FindTilde(const char* p, const char* end) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t Ones = 0x0101010101010101ull, Tildes = Ones * '~', Tops = Ones * 0x80;
    for (; end - p >= 8; p += 8) {
      std::uint64_t word;
      std::memcpy(&word, p, 8);
      word ^= Tildes;
      // The lowest marked byte is the first zero byte, that is the first "~".
      const std::uint64_t marks = (word - Ones) & ~word & Tops;
      if (marks != 0) return p + std::countr_zero(marks) / 8;
    }
    for (; p < end; ++p)
      if (*p == '~') return p;
    return end;
  } else {
    const void* t = std::memchr(p, '~', static_cast<std::size_t>(end - p));
    return t != nullptr ? static_cast<const char*>(t) : end;
  }
}

void Cut(std::string_view line, MarkupLine& cut) {
  const std::size_t n = line.size();
  std::memcpy(cut.text, line.data(), n);
  std::memset(cut.text + n, 0, Piece);
  const char* const begin = line.data();
  const char* const end = begin + n;
  const char* p = begin;
  cut.count = 0;
  while (p < end) {
    const char* tilde = FindTilde(p, end);
    MarkupLine::Run& run = cut.runs[cut.count++];
    run.start = static_cast<std::uint16_t>(p - begin);
    run.length = static_cast<std::uint16_t>(tilde - p);
    // A "~" at the very end has no code and is dropped.
    run.code = tilde + 1 < end ? static_cast<std::uint8_t>(tilde[1]) : -1;
    if (run.code < 0) break;
    p = tilde + 2;
  }
  cut.hasAt = line.find('@') != std::string_view::npos;
  cut.mayBlank = AnyMayBeBlanked(line);
}

// Moves the runs and the replacements of their codes to w in moves of 16
// bytes: one for most runs and replacements, a second for the longer ones
// (the width 0, 16 or 32 is the room of the form's longest replacement);
// returns the end of what was moved. Up to a piece or a slot past that end
// may be written.
template <std::size_t width>
char* Join(const MarkupLine& cut, const Replacements& r, char* w) {
  // Copies, read before the moves: a move through w could change them for
  // all the compiler knows, which would make it read them again after each.
  const int count = cut.count;
  const char* const text = cut.text;
  for (int k = 0; k < count; ++k) {
    const MarkupLine::Run run = cut.runs[k];
    const char* from = text + run.start;
    std::memcpy(w, from, 16);
    if (run.length > 16) {
      std::memcpy(w + 16, from + 16, 16);
      if (run.length > Piece) std::memcpy(w + Piece, from + Piece, run.length - Piece);
    }
    w += run.length;
    if constexpr (width > 0) {
      if (run.code >= 0) {
        const auto code = static_cast<std::size_t>(run.code);
        const std::size_t length = r.length[code];
        std::memcpy(w, r.slot[code].data(), 16);
        if constexpr (width > 16) {
          if (length > 16) std::memcpy(w + 16, r.slot[code].data() + 16, 16);
        }
        w += length;
      }
    }
  }
  return w;
}

constexpr std::size_t LineEndRoom = 8;
static_assert(JoinRoom == ShortLine + (ShortLine / 2 + 1) * SlotSize + Piece + SlotSize + LineEndRoom,
              "a short line's translation: its text, every code at most a slot for its two characters, the "
              "overrun of the last moves and a line end");

// A line end of at most LineEndRoom characters, padded for one move.
std::array<char, LineEndRoom> PaddedLineEnd(std::string_view lineEnd) {
  std::array<char, LineEndRoom> padded{};
  std::copy_n(lineEnd.begin(), std::min(lineEnd.size(), LineEndRoom), padded.begin());
  return padded;
}

// Blanks at the end of what was appended after start go.
void TrimAppended(std::string& out, std::size_t start) {
  std::size_t end = out.size();
  while (end > start && out[end - 1] == ' ') --end;
  out.resize(end);
}

}  // namespace

void PrepareMarkup(std::string_view line, MarkupLine& prepared) {
  prepared.line = line;
  prepared.isCut = line.size() <= ShortLine;
  if (prepared.isCut) {
    Cut(line, prepared);
  } else {
    prepared.hasAt = line.find('@') != std::string_view::npos;
    prepared.mayBlank = AnyMayBeBlanked(line);
  }
}

namespace {

// The translation of a cut line, its closing colour and the writer's line
// end, joined at w in fixed-size moves for one form's width and trimming;
// returns the end. Up to JoinRoom bytes from w may be written.
template <std::size_t width, bool trims>
char* JoinWritten(char* w, const MarkupLine& cut, const MarkupWriter& writer) {
  const auto& r = *static_cast<const Replacements*>(writer.replacements);
  char* const begin = w;
  w = Join<width>(cut, r, w);
  if constexpr (trims)
    while (w > begin && w[-1] == ' ') --w;
  std::memcpy(w, r.lineColour.data(), SlotSize);
  w += r.lineColourLength;
  std::memcpy(w, writer.paddedLineEnd.data(), LineEndRoom);
  return w + writer.lineEnd.size();
}

template <bool trims>
MarkupWriter::Join JoinOfWidth(std::size_t width) {
  switch (width) {
    case 0: return JoinWritten<0, trims>;
    case 16: return JoinWritten<16, trims>;
    default: return JoinWritten<SlotSize, trims>;
  }
}

}  // namespace

MarkupWriter MarkupWriterOf(Form form, std::string_view lineEnd) {
  const FormRow& row = FormOf(form);
  const Replacements& r = ReplacementsOf(form);
  MarkupWriter writer;
  writer.form = form;
  writer.replacements = &r;
  writer.lineEnd = lineEnd;
  // The fixed-size moves copy the text as it is, every replacement in a slot.
  if (lineEnd.size() <= LineEndRoom && r.slotsHoldAll && row.escape == nullptr && row.tidyLine == nullptr)
    writer.join = row.trimsTrailingBlanks ? JoinOfWidth<true>(r.width) : JoinOfWidth<false>(r.width);
  writer.paddedLineEnd = PaddedLineEnd(lineEnd);
  return writer;
}

namespace {

// By segments: a long line, or a form that escapes or tidies its text.
void AppendBySegments(std::string& out, const MarkupLine& prepared, const FormRow& row, const Replacements& r,
                      std::string_view lineEnd) {
  const std::size_t start = out.size();
  AppendTranslationBySegments(out, prepared.line, row, r);
  if (row.trimsTrailingBlanks) TrimAppended(out, start);
  if (row.colour != nullptr) out += ColourText(row.form, LightGray);
  if (row.tidyLine != nullptr) row.tidyLine(out, start);
  out += lineEnd;
}

// Joined as a writer joins it where the form's writer can (the part of a
// line end longer than a writer's room follows), else by segments.
void AppendInForm(std::string& out, const MarkupLine& prepared, const FormRow& row, std::string_view lineEnd) {
  const std::string_view joinedEnd = lineEnd.substr(0, LineEndRoom);
  const MarkupWriter writer = MarkupWriterOf(row.form, joinedEnd);
  if (writer.join == nullptr || !prepared.isCut) {
    AppendBySegments(out, prepared, row, ReplacementsOf(row.form), lineEnd);
    return;
  }
  char joined[JoinRoom];
  out.append(joined, static_cast<std::size_t>(writer.join(joined, prepared, writer) - joined));
  out += lineEnd.substr(joinedEnd.size());
}

// The line a form takes: the game's line where nothing changes, else the
// one of forms with colours or the one of forms without.
const MarkupLine& LineInForm(const GameLine& prepared, Form form) {
  if (!prepared.changed) return prepared.asIs;
  return FormOf(form).colour != nullptr ? prepared.coloured : prepared.plain;
}

// The line as the form writes it (its codes, its closing colour and a line
// end), and for each character the one of text it comes from (-1: the
// form's own).
void WriteWithOrigins(const std::string& text, const FormRow& row, std::string& written, std::vector<int>& origin) {
  const Replacements& r = ReplacementsOf(row.form);
  const auto own = [&](const std::string& code) {
    written += code;
    origin.insert(origin.end(), code.size(), -1);
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '~') {
      if (i + 1 < text.size()) own(r.of[static_cast<std::uint8_t>(text[i + 1])]);
      ++i;
      continue;
    }
    written += text[i];
    origin.push_back(static_cast<int>(i));
  }
  if (row.trimsTrailingBlanks) {
    while (!written.empty() && written.back() == ' ' && origin.back() >= 0) {
      written.pop_back();
      origin.pop_back();
    }
  }
  own(ColourText(row.form, LightGray));
  own(row.lineEnd);
}

const BoardCode* BoardCodeOf(char starter) {
  for (const BoardCode& code : BoardCodes)
    if (code.starter == starter) return &code;
  return nullptr;
}

// One pass over the line as each form with colours (coloured) or without
// writes it: every "@" of the game's that opens or closes a macro becomes
// a blank, every starter of a board's code that no colour code keeps its
// stand-in (and with keptStarters, in the forms without colours, the
// others too). Read from left to right, a change puts
// in no code before it; only the trailing blanks a form drops may bring an
// "@" next to the closing colour, which a next pass sees.
bool DefuseWrittenPass(std::string& text, bool coloured, bool keptStarters) {
  bool changed = false;
  for (const FormRow& row : FormTable) {
    if ((row.colour != nullptr) != coloured) continue;
    std::string written;
    std::vector<int> origin;
    WriteWithOrigins(text, row, written, origin);
    for (std::size_t at : FindMacroAts(written, origin, row.form)) {
      text[at] = ' ';
      changed = true;
    }
    for (std::size_t at : FindCodeStarts(written, origin, row).standIns) {
      const BoardCode* code = BoardCodeOf(text[at]);  // none: an "@" blanked as a macro's
      if (code == nullptr || (code->colourKeepsCell && !keptStarters)) continue;
      text[at] = code->standIn;
      changed = true;
    }
  }
  return changed;
}

bool DefuseWritten(std::string& text, bool coloured, bool keptStarters = false) {
  bool changed = false;
  while (DefuseWrittenPass(text, coloured, keptStarters)) changed = true;
  return changed;
}

// The code character of the colour in force at each character of the
// markup line, the line starting in light gray; 0 after the alarm, whose
// colour no single code gives.
std::vector<char> ColourCodesInForce(const std::string& text) {
  const Replacements& r = ReplacementsOf(Form::Ansi);
  std::vector<char> codes(text.size());
  char code = 'h';
  for (std::size_t i = 0; i < text.size(); ++i) {
    codes[i] = code;
    if (text[i] != '~' || i + 1 == text.size()) continue;
    const char next = text[++i];
    codes[i] = code;
    if (next == AlarmCode)
      code = 0;
    else if (!r.of[static_cast<std::uint8_t>(next)].empty())
      code = next;
  }
  return codes;
}

// In the forms with colours, each starter that a colour code keeps from
// its code is followed by the markup code of the colour in force, which
// changes no cell; after the alarm it becomes its stand-in. The starters
// are the same in every form with colours: their codes start with no
// letter or digit.
bool KeepStartersWithColours(std::string& text) {
  std::vector<std::size_t> starts;
  for (const FormRow& row : FormTable) {
    if (row.colour == nullptr) continue;
    std::string written;
    std::vector<int> origin;
    WriteWithOrigins(text, row, written, origin);
    const CodeStarts found = FindCodeStarts(written, origin, row);
    starts.insert(starts.end(), found.colours.begin(), found.colours.end());
  }
  if (starts.empty()) return false;
  // From the last: a code put in moves nothing before it.
  std::sort(starts.begin(), starts.end(), std::greater<>());
  starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
  const std::vector<char> codes = ColourCodesInForce(text);
  for (std::size_t at : starts) {
    if (codes[at] == 0)
      text[at] = BoardCodeOf(text[at])->standIn;
    else
      text.insert(at + 1, {'~', codes[at]});
  }
  return true;
}

}  // namespace

void AppendMarkup(std::string& out, const MarkupLine& prepared, Form form, std::string_view lineEnd) {
  AppendInForm(out, prepared, FormOf(form), lineEnd);
}

// The common line holds no character that may change: it is cut once. A
// line that holds one is made twice, once for the forms without colours
// and once for those with them, each deciding on the line as its forms
// write it; the control characters go in both, and so does every "@" and
// every starter that a form of either kind must change, so that both show
// the same cells (but where the plain one has a stand-in for a starter
// the coloured ones keep).
void PrepareGameLine(std::string_view line, GameLine& prepared) {
  PrepareMarkup(line, prepared.asIs);
  prepared.changed = false;
  if (!prepared.asIs.mayBlank && !prepared.asIs.hasAt) return;
  std::string clean(line);
  bool changed = BlankControls(clean, true);
  changed = DefuseMacros(clean, true) || changed;
  for (bool more = true; more;) {
    more = DefuseWritten(clean, false);
    more = DefuseWritten(clean, true) || more;
    changed = more || changed;
  }
  prepared.plainText = clean;
  prepared.colouredText = clean;
  bool plainChanged = false, colouredChanged = false;
  plainChanged = DefuseWritten(prepared.plainText, false, true);
  colouredChanged = KeepStartersWithColours(prepared.colouredText);
  if (colouredChanged) DefuseWritten(prepared.colouredText, true);
  prepared.changed = changed || plainChanged || colouredChanged;
  if (!prepared.changed) return;
  PrepareMarkup(prepared.plainText, prepared.plain);
  PrepareMarkup(prepared.colouredText, prepared.coloured);
}

void AppendGameLine(std::string& out, const GameLine& prepared, Form form, std::string_view lineEnd) {
  AppendInForm(out, LineInForm(prepared, form), FormOf(form), lineEnd);
}

char* WriteGameLine(char* w, const GameLine& prepared, const MarkupWriter& writer) {
  const MarkupLine& line = LineInForm(prepared, writer.form);
  if (writer.join == nullptr || !line.isCut) return nullptr;
  return writer.join(w, line, writer);
}

std::string TranslateMarkup(std::string_view line, Form form) {
  GameLine prepared;
  PrepareGameLine(line, prepared);
  std::string out;
  AppendGameLine(out, prepared, form);
  return out;
}

std::vector<ColourRun> MarkupRuns(std::string_view line) {
  std::vector<ColourRun> runs{{LightGray, {}}};
  auto colour = [&](Colour c) {
    if (!runs.back().text.empty()) runs.push_back({c, {}});
    runs.back().colour = c;
  };
  for (std::size_t k = 0; k < line.size(); ++k) {
    if (line[k] != '~') {
      runs.back().text += line[k];
      continue;
    }
    if (k + 1 == line.size()) break;  // no code: dropped
    const char code = line[++k];
    if (code == AlarmCode) {
      colour(AlarmFirst);
      runs.back().text += FullBlock;
      colour(AlarmSecond);
      runs.back().text += FullBlock;
      continue;
    }
    for (const MarkupColour& c : MarkupColours)
      if (c.code == code) colour(c.colour);
  }
  if (runs.back().text.empty() && runs.size() > 1) runs.pop_back();
  return runs;
}

}  // namespace bulletins
