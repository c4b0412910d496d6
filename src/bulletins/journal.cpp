#include "bulletins/journal.h"

#include <array>
#include <string_view>

#include "bulletins/markup.h"
#include "console/report.h"
#include "host/datafiles.h"

std::uint32_t JournalWindowStart(std::uint32_t count, std::uint32_t lines) { return lines < count ? count - lines : 0; }

void WriteJournals(BulletinFiles& files, std::uint32_t lines) {
  OpenLogFile();
  ProgressLine(2, "Writing Daily Journals...");
  const std::uint32_t count = LogRecordCount();
  const std::uint32_t start = JournalWindowStart(count, lines);
  std::array<std::string_view, FormCount> lineEnds;
  for (const FormRow& row : FormTable) lineEnds[IndexOf(row.form)] = row.lineEnd;
  GameLine prepared;
  ForEachRecord(HostFile::DailyLog, start, count - start, [&](const std::uint8_t* bytes) {
    // Cut once, in the record's own bytes, then translated straight into
    // each form's buffer.
    PrepareGameLine(LogText(bytes), prepared);
    for (const FormRow& row : FormTable) {
      Bulletin& b = files.journal[IndexOf(row.form)];
      if (!b.open) continue;
      platform::WriteBuilt(
          b.out, [&](std::string& text) { AppendGameLine(text, prepared, row.form, lineEnds[IndexOf(row.form)]); });
    }
  });
  CloseLogFile();
}
