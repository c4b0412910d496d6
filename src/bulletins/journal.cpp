#include "bulletins/journal.h"

#include <array>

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
  const std::uint32_t start = JournalWindowStart(count, Settings.journalLines);
  LogRecord record;
  // Each form is translated straight into its file's buffer.
  // The files are looked up once, not for every line.
  std::array<std::string*, 3> texts{};
  std::array<platform::TextOut*, 3> outs{};
  for (BulletinForm form : {BulletinForm::Ascii, BulletinForm::Ansi, BulletinForm::AtCode}) {
    Bulletin& b = JournalFile(files, form);
    if (!b.open) continue;
    texts[static_cast<std::size_t>(form) - 1] = &b.out.pending;
    outs[static_cast<std::size_t>(form) - 1] = &b.out;
  }
  auto writeLines = [&] {
    AppendMarkupForms(record.text, Settings.atCodeDialect, texts[0], texts[1], texts[2]);
    for (std::size_t k = 0; k < outs.size(); ++k) {
      if (outs[k] == nullptr) continue;
      texts[k]->append("\r\n", 2);
      platform::TextAppended(*outs[k]);
    }
  };
  ForEachRecord(HostFile::DailyLog, start, count - start, [&](const std::uint8_t* bytes) {
    DecodeLog(bytes, record);
    writeLines();
  });
  CloseLogFile();
}
