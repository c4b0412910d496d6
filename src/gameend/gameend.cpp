#include "gameend/gameend.h"

#include <algorithm>

#include "console/report.h"
#include "host/datafiles.h"
#include "host/titles.h"
#include "platform/files.h"
#include "platform/system.h"
#include "util/dates.h"

namespace gameend {

const std::array<const char*, 4> GameOverLines = {
    "~cSL-VICTOR, along with your Sysop have set a Time/Score limit on this game in ",
    "~can effort to determine a winner.  That time/score has been reached, and the  ",
    "~cgame is now officially over.  Please view the Star Lanes bulletins to see    ",
    "~cwho the winner was, and inform your Sysop so he/she can restart a new game.  ",
};

namespace {

// The batch that looks for the marker will not find it: the sysop is told
// where it should be and why it is not.
void ReportEndMarkerFailure(const std::string& line, const platform::Status& failure) {
  console::ErrorLine(line);
  console::ErrorLine(console::FailedFileLine(platform::ResolveDosNameIn(platform::WorkingDirectory(), EndMarkerName),
                                             platform::ReasonOf(failure)));
}

}  // namespace

void WriteEndMarker() {
  platform::TextOut out;
  // Never through a link in a directory others may write: a link there
  // could aim the truncation at any file.
  if (const platform::Status created =
          platform::CreateTextOut(EndMarkerName, out, platform::TextOutMode::InPlace, platform::Links::NotShared)) {
    ReportEndMarkerFailure("ERROR: Unable to create end marker file.", created);
    return;
  }
  platform::WriteText(out, "\r\n");
  if (const platform::Status closed = platform::CloseTextOut(out))
    ReportEndMarkerFailure("ERROR: Unable to write end marker file.", closed);
}

bool EndDateReached(const std::string& endDate) {
  return util::DayNumber(util::TodayText()) >= util::DayNumber(endDate);
}

bool EndScoreReached(std::int32_t value, std::int32_t endScore) { return endScore > 0 && value >= endScore; }

namespace {

// A message of this program's that a killed run cut short at the end of the
// message file would shift every record appended after it: it goes before
// the new ones. Only a cut-off record that reads as the start of one of the
// game-over lines is taken for one (its text comes first in the record).
void DropCutOffMessage(const host::Game& game) {
  const std::string partial = host::PartialRecordAtEnd(game, host::HostFile::Messages);
  if (partial.empty()) return;
  for (std::size_t line = 0; line < GameOverLines.size(); ++line) {
    host::MessageRecord m;
    m.kind = line == 0 ? -3 : 0;
    m.text = GameOverLines[line];
    std::array<std::uint8_t, host::MessageRecordSize> bytes{};
    host::EncodeMessage(m, bytes.data());
    constexpr std::size_t TextBytes = 161;  // the length byte and the text field: the same for every player
    const std::size_t compared = std::min(partial.size(), TextBytes);
    if (std::equal(partial.begin(), partial.begin() + static_cast<std::ptrdiff_t>(compared), bytes.begin())) {
      host::CutPartialRecord(game, host::HostFile::Messages, partial);
      return;
    }
  }
}

}  // namespace

host::GameFileFailure SendGameOverMessages(const host::Game& game, int& players) {
  DropCutOffMessage(game);
  players = 0;
  for (std::uint32_t n = 1; n <= game.config.userCount; ++n) {
    host::UserRecord user;
    if (host::GameFileFailure failure = host::ReadUserRecord(game, static_cast<std::uint16_t>(n), user)) return failure;
    if (user.active != 1) continue;
    host::MessageRecord m;
    m.timeText = host::TimeStampText();
    m.dateText = host::GameDateText(game.config.gameDay);
    m.toUser = static_cast<std::int16_t>(n);
    for (std::size_t line = 0; line < GameOverLines.size(); ++line) {
      m.kind = line == 0 ? -3 : 0;
      m.text = GameOverLines[line];
      if (host::GameFileFailure failure = host::AppendMessage(game, m)) return failure;
    }
    ++players;
  }
  return {};
}

}  // namespace gameend
