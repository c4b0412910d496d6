// The markup translators on any line, against what each form must keep.
#include <cstdint>
#include <string>
#include <string_view>

#include "bulletins/markup.h"
#include "bulletins/ranking.h"
#include "console/ansi.h"
#include "host/records.h"
#include "support.h"
#include "support/boardcodes.h"
#include "util/text.h"

namespace {

const char Esc = 27;
const char Block = '\xDB';

// One pass: every "~" takes the character after it.
std::string WithoutPairs(const std::string& line) {
  std::string out;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '~') {
      ++i;
      continue;
    }
    out += line[i];
  }
  return out;
}

// The text of a line without its codes, its control characters made
// blanks, and a backquote or 0xFA before "[" too.
std::string WithoutControls(const std::string& line) {
  std::string text = WithoutPairs(line);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 32 || c == 127) text[i] = ' ';
    if (i > 0 && c == '[' && (text[i - 1] == '`' || text[i - 1] == '\xFA')) text[i - 1] = ' ';
  }
  return text;
}

// The text a caller may see of a line: without its codes and control
// characters, and where a character could start a board's code ("|", "%",
// "^", "@") that or a blank or the line character 0xB3 in its place.
bool IsVisibleText(const std::string& shown, const std::string& line) {
  const std::string text = WithoutControls(line);
  if (shown.size() != text.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (shown[i] == text[i]) continue;
    if (std::string_view("|%^@").find(text[i]) == std::string_view::npos) return false;
    if (shown[i] != ' ' && shown[i] != '\xB3') return false;
  }
  return true;
}

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// The visible text of a translated line: colour codes and (unless
// keepBlocks) the blocks of the alarm pair taken out.
std::string WithoutAnsiCodes(const std::string& text, bool keepBlocks = false) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == Esc) {
      FUZZ_CHECK(i + 1 < text.size() && text[i + 1] == '[', "ANSI code starts with ESC [");
      std::size_t j = i + 2;
      while (j < text.size() && ((text[j] >= '0' && text[j] <= '9') || text[j] == ';')) ++j;
      FUZZ_CHECK(j < text.size() && text[j] == 'm', "ANSI code ends with m");
      i = j;
    } else if (keepBlocks || text[i] != Block) {
      out += text[i];
    }
  }
  return out;
}

std::string WithoutAtCodes(const std::string& text, bulletins::Form form) {
  const bool pcb = form == bulletins::Form::PcBoard;
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '@') {
      const std::size_t digits = i + (pcb ? 2 : 1);
      FUZZ_CHECK(digits + 2 <= text.size() && (!pcb || text[i + 1] == 'X') && IsHex(text[digits]) &&
                     IsHex(text[digits + 1]) && (pcb || (digits + 2 < text.size() && text[digits + 2] == '@')),
                 "@-code shape", fuzz::Shown(text.substr(i, 5)));
      i = digits + (pcb ? 1 : 2);
    } else if (text[i] != Block) {
      out += text[i];
    }
  }
  return out;
}

bool EndsInBlank(const std::string& text) { return !text.empty() && text.back() == ' '; }

// Read as Synchronet reads a file with the board's @-codes on: the form's
// own code taken whole where it starts, any other "@" a macro up to the
// next "@" when no white space comes first. The first such macro, or "".
std::string MacroRead(const std::string& text, bulletins::Form form) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '@') continue;
    if (const std::size_t length = bulletins::AtCodeLength(text, i, form); length > 0) {
      i += length - 1;
      continue;
    }
    const std::size_t end = text.find_first_of("@ \t\r\n", i + 1);
    if (end != std::string::npos && text[end] == '@') return text.substr(i, end + 1 - i);
  }
  return {};
}

// No control character but the form's own codes and a line end, and no
// backquote or 0xFA before "[".
void CheckNoControls(std::string text, const bulletins::FormRow& row, const char* what) {
  // A block of the game's text stays: it keeps a "`" or 0xFA from a "[".
  if (row.form == bulletins::Form::Ansi) text = WithoutAnsiCodes(text, true);
  if (row.form == bulletins::Form::CtrlA)
    for (std::size_t at = text.find('\x01'); at != std::string::npos; at = text.find('\x01', at)) text.erase(at, 2);
  const std::string_view lineEnd = row.lineEnd;
  if (text.ends_with(lineEnd)) text.resize(text.size() - lineEnd.size());
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    FUZZ_CHECK(c >= 32 && c != 127, what, row.word + std::string(": ") + fuzz::Shown(text));
  }
  FUZZ_CHECK(text.find("`[") == std::string::npos && text.find("\xFA[") == std::string::npos, what,
             row.word + std::string(": ") + fuzz::Shown(text));
}

// The visible part of a colour form is the plain form up to where the
// colour form dropped its trailing blanks.
void CheckVisible(const std::string& visible, const std::string& plain, const char* what) {
  FUZZ_CHECK(plain.compare(0, visible.size(), visible) == 0 && util::TrimRight(visible) == util::TrimRight(plain), what,
             fuzz::Shown(visible) + " / " + fuzz::Shown(plain));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);

  const std::string plain = bulletins::TranslateMarkup(line, bulletins::Form::Ascii);
  FUZZ_CHECK(plain.size() <= line.size(), "plain form longer than the line");
  FUZZ_CHECK(IsVisibleText(plain, line), "plain form", fuzz::Shown(plain));

  const std::string ansi = bulletins::TranslateMarkup(line, bulletins::Form::Ansi);
  const std::string reset = console::AnsiColourText(7, 0);  // light grey
  FUZZ_CHECK(ansi.size() >= reset.size() && ansi.compare(ansi.size() - reset.size(), reset.size(), reset) == 0,
             "ANSI form ends with light grey");
  const std::string ansiBody = ansi.substr(0, ansi.size() - reset.size());
  FUZZ_CHECK(!EndsInBlank(ansiBody), "ANSI form keeps a trailing blank");
  FUZZ_CHECK(ansi.size() <= 15 * line.size() + reset.size(), "ANSI form length");

  const std::string pcb = bulletins::TranslateMarkup(line, bulletins::Form::PcBoard);
  const std::string wc = bulletins::TranslateMarkup(line, bulletins::Form::WildCat);
  FUZZ_CHECK(!EndsInBlank(pcb) && !EndsInBlank(wc), "@-code form keeps a trailing blank");
  // With the light grey each line ends in.
  FUZZ_CHECK(pcb.size() <= 15 * line.size() + 4 && wc.size() <= 15 * line.size() + 4, "@-code form length");

  // A line prepared once and appended to a text that is already there, in
  // every form one after the other, gives the form's own translation after
  // it; the blanks that text ends in stay.
  bulletins::GameLine prepared;
  bulletins::PrepareGameLine(line, prepared);
  for (const bulletins::FormRow& row : bulletins::FormTable) {
    const std::string before = std::string(bulletins::IndexOf(row.form) % 3, ' ') + "~";
    std::string out = before;
    bulletins::AppendGameLine(out, prepared, row.form);
    FUZZ_CHECK(out == before + bulletins::TranslateMarkup(line, row.form), "form appended", row.word);
    // Written straight into a buffer (the journals), the same with the line
    // end, or nothing where the form must append it.
    std::string room(bulletins::JoinRoom, '\0');
    const char* end = bulletins::WriteGameLine(room.data(), prepared, bulletins::MarkupWriterOf(row.form, row.lineEnd));
    if (end != nullptr) {
      std::string appended;
      bulletins::AppendGameLine(appended, prepared, row.form, row.lineEnd);
      FUZZ_CHECK(std::string_view(room.data(), static_cast<std::size_t>(end - room.data())) == appended,
                 "form written in place", row.word);
    }
  }

  // Text of the game's own makes no code of the Ctrl-A form and no markup
  // of the page: what is left without the codes holds neither.
  std::string ctrlA = bulletins::TranslateMarkup(line, bulletins::Form::CtrlA);
  for (std::size_t at = ctrlA.find('\x01'); at != std::string::npos; at = ctrlA.find('\x01', at)) {
    FUZZ_CHECK(at + 1 < ctrlA.size() && std::string_view("NHI1234567KBGCRMYW").find(ctrlA[at + 1]) != std::string::npos,
               "Ctrl-A code", fuzz::Shown(ctrlA));
    ctrlA.erase(at, 2);
  }
  std::string page = bulletins::TranslateMarkup(line, bulletins::Form::Html);
  for (std::size_t at = page.find("</span><span class=\""); at != std::string::npos;
       at = page.find("</span><span class=\"", at)) {
    const std::size_t end = page.find("\">", at);
    FUZZ_CHECK(end != std::string::npos, "HTML run", fuzz::Shown(page));
    page.erase(at, end + 2 - at);
  }
  FUZZ_CHECK(page.find_first_of("<>\"") == std::string::npos, "HTML markup from the game's text", fuzz::Shown(page));

  // No two "@" of the game's text make a macro, in a log line or a name,
  // in any form but the page: what is left without the form's own codes
  // has no "@" that another follows before white space.
  auto macroFree = [](const std::string& text) {
    bool open = false;
    for (char ch : text) {
      if (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n')
        open = false;
      else if (ch == '@' && open)
        return false;
      else if (ch == '@')
        open = true;
    }
    return true;
  };
  FUZZ_CHECK(macroFree(plain), "ASCII form makes a macro", fuzz::Shown(plain));
  FUZZ_CHECK(macroFree(WithoutAnsiCodes(ansiBody)), "ANSI form makes a macro", fuzz::Shown(ansi));
  FUZZ_CHECK(macroFree(ctrlA), "Ctrl-A form makes a macro", fuzz::Shown(ctrlA));
  // The @-code forms as the board reads them, with their own codes in.
  FUZZ_CHECK(MacroRead(pcb + "\r\n", bulletins::Form::PcBoard).empty(), "PCBoard form makes a macro", fuzz::Shown(pcb));
  FUZZ_CHECK(MacroRead(wc + "\r\n", bulletins::Form::WildCat).empty(), "WildCat form makes a macro", fuzz::Shown(wc));
  // The written lines of every form: the log line with its line end, and a
  // ranking line with the line's text as a player's name.
  host::UserRecord user;
  user.name = line.substr(0, 92);
  host::ShipRecord ship;
  ship.active = 1;
  for (const bulletins::FormRow& row : bulletins::FormTable) {
    std::string logLine;
    bulletins::AppendGameLine(logLine, prepared, row.form, row.lineEnd);
    CheckNoControls(logLine, row, "control character in a log line");
    std::string ranking = bulletins::RankingLine(row.form, scoring::RankingMode::byRank, 1, user, ship, 0);
    CheckNoControls(ranking, row, "control character in a name");
    // No board reads a code in them that is not the form's own.
    FUZZ_CHECK(boardcodes::FirstForeignCode(logLine, row.form).empty(), "a log line makes a board's code",
               row.word + std::string(": ") + fuzz::Shown(logLine));
    FUZZ_CHECK(boardcodes::FirstForeignCode(ranking + row.lineEnd, row.form).empty(), "a name makes a board's code",
               row.word + std::string(": ") + fuzz::Shown(ranking));
    std::string name;
    bulletins::AppendGameName(name, row, util::PadText(user.name, 30, true));
    std::string shown = name;
    if (row.form == bulletins::Form::CtrlA)
      for (char& ch : shown) ch = ch == '\x01' ? ' ' : ch;
    // The @-code forms' own colour codes may follow a "%" or "^" in a
    // name: there the line is read as Synchronet reads it.
    if (row.form == bulletins::Form::PcBoard || row.form == bulletins::Form::WildCat)
      FUZZ_CHECK(MacroRead(ranking + row.lineEnd, row.form).empty(), "a ranking line makes a macro",
                 row.word + std::string(": ") + fuzz::Shown(ranking));
    else
      FUZZ_CHECK(macroFree(shown), "a name makes a macro", row.word + std::string(": ") + fuzz::Shown(name));
  }

  // Codes can only be told apart from the text when the line holds none of
  // their characters itself.
  // A "%" or "^" the plain form blanks keeps its place in the others.
  if (line.find_first_of(std::string{Esc, '@', Block, '%', '^'}) == std::string::npos) {
    CheckVisible(WithoutAnsiCodes(ansiBody), plain, "ANSI form shows other text");
    CheckVisible(WithoutAtCodes(pcb, bulletins::Form::PcBoard), plain, "PCBoard form shows other text");
    CheckVisible(WithoutAtCodes(wc, bulletins::Form::WildCat), plain, "WildCat form shows other text");
  }
  return 0;
}
