#include "bulletins/journal.h"

#include "bulletins/markup.h"
#include "console/ansi.h"
#include "host/datafiles.h"

std::uint32_t JournalWindowStart(std::uint32_t count, std::uint32_t lines) {
  return lines < count ? count - lines : 0;
}

std::string JournalLine(BulletinForm form, const std::string& text, AtCodeDialect dialect) {
  switch (form) {
    case BulletinForm::Ascii: return MarkupToPlain(text);
    case BulletinForm::Ansi: return MarkupToAnsi(text);
    default: return MarkupToAtCode(text, dialect);
  }
}

void WriteJournals(BulletinFiles& files) {
  OpenLogFile();
  StatusLine(AnsiGreen() + "    " + Chevron + " Writing Daily Journals...");
  const std::uint32_t count = LogRecordCount();
  for (std::uint32_t r = JournalWindowStart(count, Settings.journalLines); r < count; ++r) {
    LogRecord record;
    ReadLogRecord(r, record);
    for (BulletinForm form : {BulletinForm::Ascii, BulletinForm::Ansi, BulletinForm::AtCode}) {
      Bulletin& b = JournalFile(files, form);
      if (b.open) platform::WriteText(b.out, JournalLine(form, record.text, Settings.atCodeDialect) + "\r\n");
    }
  }
  CloseLogFile();
}
