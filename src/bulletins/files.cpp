/*
 * Creates, fills and closes the output files of a run, one for each wanted pairing of kind and
 * form, all held in one BulletinFiles that the calls share. A bulletin either opens early with its
 * form's head and is filled by its writer, or arrives as finished text and is sent at once. Both
 * stay open until CloseBulletins puts them in place as a group. The open flag carries a failed
 * creation forward, so later steps pass over that bulletin while the others go on.
 */
#include "bulletins/files.h"

#include <vector>

#include "console/report.h"
#include "host/titles.h"
#include "util/text.h"

namespace bulletins {

namespace {

const char* const CreditLine = "This Bulletin Was Created With SL-VICTOR.";

constexpr Colour LightBlue{9, 0}, LightGreen{10, 0};

const std::string& Paint(Form form, Colour c) { return ColourText(form, c); }

// The head and tail come with the text, so the bulletin is created and
// closed without them.
FormRow Headless(const FormRow& row) {
  FormRow headless = row;
  headless.head = nullptr;
  headless.tail = nullptr;
  return headless;
}

}  // namespace

BaseNames DefaultBaseNames() {
  BaseNames names;
  for (const BulletinKindRow& row : BulletinKindTable) names[IndexOf(row.kind)] = row.baseName;
  return names;
}

// Plain joining: the directory must bring its own trailing backslash, so "OUT\" with the default
// Journal name in HTML gives "OUT\SLX1JRNL.HTM".
std::string BulletinFileName(const BulletinNames& names, BulletinKind kind, Form form) {
  return names.directory + names.baseNames[IndexOf(kind)] + FormOf(form).extension;
}

void ReportBulletinFailure(const std::string& line, const std::string& fileName, const platform::Status& failure) {
  console::ErrorLine(line);
  console::ErrorLine(console::FailedFileLine(fileName, platform::ReasonOf(failure)));
}

void CreateBulletin(BulletinFiles& files, BulletinKind kind, const FormRow& row, const std::string& fileName,
                    const std::string& title) {
  // The slot is found by row.form, so a changed copy of a row, as Headless makes, still reaches
  // the same bulletin.
  Bulletin& b = BulletinOf(files, kind, row.form);
  // Set before the attempt, since CloseBulletins needs the name if a later write fails.
  b.fileName = fileName;
  // Replaced whole: a caller reading it meanwhile sees the old bulletin,
  // and a run that fails or is killed leaves it.
  if (const platform::Status created =
          platform::CreateTextOut(fileName, b.out, platform::TextOutMode::ReplaceWhole, platform::Links::Trusted)) {
    b.open = false;
    ++files.failed;
    ReportBulletinFailure(std::string("ERROR: Unable to create ") + row.word + " " + KindOf(kind).noun + " bulletin.",
                          fileName, created);
    return;
  }
  b.open = true;
  if (row.head != nullptr) platform::WriteBuilt(b.out, [&](std::string& text) { row.head(text, title); });
}

void OpenBulletins(BulletinFiles& files, const FormSet& forms, const BulletinNames& names,
                   std::span<const BulletinOpening> kinds) {
  for (const FormRow& row : FormTable) {
    if (!forms[IndexOf(row.form)]) continue;
    console::ProgressLine(1, std::string("Opening ") + row.word + " bulletins...");
    for (const BulletinOpening& opening : kinds)
      CreateBulletin(files, opening.kind, row, BulletinFileName(names, opening.kind, row.form), opening.title);
  }
}

void SendWholeBulletin(BulletinFiles& files, BulletinKind kind, const FormRow& row, const std::string& fileName,
                       const std::string& text) {
  // The empty title is never read, because the row passed on has no head.
  CreateBulletin(files, kind, Headless(row), fileName, "");
  Bulletin& b = BulletinOf(files, kind, row.form);
  if (!b.open) return;
  platform::WriteText(b.out, text);
  platform::SendTextOut(b.out);
}

const std::string BulletinSeparator = [] {
  std::string s;
  // Even positions take '=', so the 79 characters both begin and end with it.
  for (int i = 0; i < 79; ++i) s += i % 2 == 0 ? '=' : '-';
  return s;
}();

std::string BulletinStamp(const host::Game& game) {
  return host::GameDateText(game.config.gameDay) + " " + host::TimeStampText();
}

std::string CreditBlockText(Form form) {
  const char* lineEnd = FormOf(form).lineEnd;
  // In a form without colours Paint gives empty text, leaving just the lines and their ends.
  return Paint(form, LightBlue) + BulletinSeparator + lineEnd + Paint(form, LightGreen) + CreditLine + lineEnd +
         Paint(form, LightBlue) + BulletinSeparator + lineEnd + lineEnd;
}

// Takes the same forms the bulletins were opened with: one open in a form not set here is neither
// closed nor counted.
void CloseBulletins(BulletinFiles& files, const FormSet& forms) {
  struct Closing {
    Bulletin& bulletin;
    const FormRow& row;
    const char* kind;
  };
  std::vector<Closing> closing;
  std::vector<platform::TextOut*> outs;
  for (const FormRow& row : FormTable) {
    if (!forms[IndexOf(row.form)]) continue;
    console::ProgressLine(1, std::string("Closing ") + row.word + " bulletins...");
    for (const BulletinKindRow& kind : BulletinKindTable) {
      // The reference points into the arrays of files, so it stays valid as the vectors grow.
      Closing c{BulletinOf(files, kind.kind, row.form), row, kind.noun};
      if (!c.bulletin.open) continue;
      // The row comes from FormTable with its tail intact, so sentWhole is what keeps a second
      // tail off a bulletin sent whole.
      if (!kind.sentWhole && row.tail != nullptr) platform::WriteBuilt(c.bulletin.out, row.tail);
      // Cleared before the outcome is known, so a second call would not close or count it again.
      c.bulletin.open = false;
      closing.push_back(c);
      outs.push_back(&c.bulletin.out);
    }
  }
  // closing, outs and closed run in step: index k is the same bulletin in all three.
  std::vector<platform::Status> closed(outs.size());
  platform::CloseTextOutsTogether(outs, closed);
  for (std::size_t k = 0; k < closing.size(); ++k) {
    const Closing& c = closing[k];
    if (closed[k].code == 0) {
      ++files.made;
      continue;
    }
    ++files.failed;
    ReportBulletinFailure(std::string("ERROR: Unable to write ") + c.row.word + " " + c.kind + " bulletin.",
                          c.bulletin.fileName, closed[k]);
  }
}

}  // namespace bulletins
