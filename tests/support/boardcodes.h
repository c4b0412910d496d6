// The boards' readings of a bulletin line, written from what each board
// reads in every display file, for the tests that no game text makes a
// code: the form's own codes taken whole, and any other character tried
// as the start of every board's code.
#pragma once
#include <string>
#include <string_view>

#include "bulletins/forms.h"

namespace boardcodes {

inline bool Digit(char c) { return c >= '0' && c <= '9'; }
inline bool Letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline bool Hex(char c) { return Digit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
inline bool UpperHex(char c) { return Digit(c) || (c >= 'A' && c <= 'F'); }
inline bool White(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The length of the form's own code at line[at], 0 for none.
inline std::size_t OwnCodeLength(std::string_view line, std::size_t at, bulletins::Form form) {
  const auto has = [&](std::size_t k) { return at + k < line.size(); };
  const char c = line[at];
  switch (form) {
    case bulletins::Form::Ansi: {
      if (c != '\x1B' || !has(1) || line[at + 1] != '[') return 0;
      std::size_t end = at + 2;
      while (end < line.size() && (Digit(line[end]) || line[end] == ';')) ++end;
      return end < line.size() && Letter(line[end]) ? end + 1 - at : 0;
    }
    case bulletins::Form::PcBoard:
      return c == '@' && has(3) && line[at + 1] == 'X' && UpperHex(line[at + 2]) && UpperHex(line[at + 3]) ? 4 : 0;
    case bulletins::Form::WildCat:
      return c == '@' && has(3) && UpperHex(line[at + 1]) && UpperHex(line[at + 2]) && line[at + 3] == '@' ? 4 : 0;
    case bulletins::Form::CtrlA: return c == '\x01' && has(1) ? 2 : 0;
    case bulletins::Form::Pipe: return c == '|' && has(2) && Digit(line[at + 1]) && Digit(line[at + 2]) ? 3 : 0;
    default: return 0;
  }
}

// The code some board reads at line[at] that is none of the form's own:
// Mystic's "|" and any two characters (which take in what WWIV,
// Synchronet and Renegade read after "|"), Renegade's "%" and "^" codes,
// ENiGMA's "%" and two capitals, the PCBoard and WildCat colours as
// Synchronet reads them in any file (hex digits of either case), and a
// Synchronet @-macro up to the next "@". Its text, or "".
inline std::string CodeAt(std::string_view line, std::size_t at) {
  const std::string_view after = line.substr(at + 1);
  switch (line[at]) {
    case '|': return std::string(line.substr(at, 3));
    case '%': return !after.empty() && Letter(after[0]) ? std::string(line.substr(at, 3)) : std::string();
    case '^':
      return !after.empty() && (Letter(after[0]) || Digit(after[0])) ? std::string(line.substr(at, 2)) : std::string();
    case '@': {
      if (after.size() >= 3 && after[0] == 'X' && Hex(after[1]) && Hex(after[2]))
        return std::string(line.substr(at, 4));
      if (after.size() >= 3 && Hex(after[0]) && Hex(after[1]) && after[2] == '@')
        return std::string(line.substr(at, 4));
      std::size_t end = 0;
      while (end < after.size() && after[end] != '@' && !White(after[end])) ++end;
      return end < after.size() && after[end] == '@' ? std::string(line.substr(at, end + 2)) : std::string();
    }
    default: return {};
  }
}

// The first code of a line (its line end included) that is not the
// form's own, or "": none where no board reads the form (the page).
inline std::string FirstForeignCode(std::string_view line, bulletins::Form form) {
  if (form == bulletins::Form::Html) return {};
  for (std::size_t at = 0; at < line.size(); ++at) {
    if (const std::size_t own = OwnCodeLength(line, at, form); own > 0) {
      at += own - 1;
      continue;
    }
    if (std::string code = CodeAt(line, at); !code.empty()) return code;
  }
  return {};
}

}  // namespace boardcodes
