// @-code colours of PCBoard and WildCat, and the translation of the host
// game's "~" colour markup into plain, ANSI and @-code text.
#pragma once
#include <string>
#include <string_view>

#include "run/settings.h"

// foreground 0-15, plus 128 to blink; background 0-7.
std::string AtCodeColor(AtCodeDialect dialect, int foreground, int background);
std::string MarkupToPlain(const std::string& line);
std::string MarkupToAnsi(const std::string& line);
std::string MarkupToAtCode(const std::string& line, AtCodeDialect dialect);
// The same translations of one line, for callers of many lines: each form
// wanted is appended to its text; a null text is a form not wanted.
void AppendMarkupForms(std::string_view line, AtCodeDialect dialect, std::string* plain, std::string* ansi,
                       std::string* atCode);
