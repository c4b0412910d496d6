#include "bulletins/journal.h"

#include <array>
#include <string_view>

#include "bulletins/markup.h"
#include "console/report.h"
#include "host/datafiles.h"

namespace bulletins {

std::string JournalTitle(const std::string& stamp) { return "Star Lanes 3000 Daily Journal : " + stamp; }

std::uint32_t JournalWindowStart(std::uint32_t count, std::uint32_t lines) { return lines < count ? count - lines : 0; }

namespace {

struct JournalForm {
  platform::TextOut* out;
  MarkupWriter writer;
};

}  // namespace

host::GameFileFailure WriteJournals(BulletinFiles& files, host::Game& game, std::uint32_t lines) {
  if (host::GameFileFailure failure = host::OpenLogFile(game)) return failure;
  console::ProgressLine(2, "Writing Daily Journals...");
  const std::uint32_t count = host::LogRecordCount(game);
  const std::uint32_t start = JournalWindowStart(count, lines);
  std::array<JournalForm, FormCount> forms;
  std::size_t formCount = 0;
  for (const FormRow& row : FormTable) {
    Bulletin& b = BulletinOf(files, BulletinKind::Journal, row.form);
    if (b.open) forms[formCount++] = {&b.out, MarkupWriterOf(row.form, row.lineEnd)};
  }
  static_assert(JoinRoom <= platform::TextOutChunk, "a line fits the room of a TextOut");
  GameLine prepared;
  host::GameFileFailure failure =
      host::ForEachRecord(game, host::HostFile::DailyLog, start, count - start, [&](const std::uint8_t* bytes) {
        // Cut once, in the record's own bytes, then translated straight into
        // each form's buffer.
        PrepareGameLine(host::LogText(bytes), prepared);
        for (std::size_t k = 0; k < formCount; ++k) {
          const JournalForm& f = forms[k];
          const char* end = WriteGameLine(platform::TextRoom(*f.out), prepared, f.writer);
          if (end != nullptr) {
            platform::TextWritten(*f.out, end);
          } else {
            platform::WriteBuilt(
                *f.out, [&](std::string& text) { AppendGameLine(text, prepared, f.writer.form, f.writer.lineEnd); });
          }
        }
      });
  if (failure) return failure;
  return host::CloseLogFile(game);
}

}  // namespace bulletins
