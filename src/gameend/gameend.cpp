#include "gameend/gameend.h"

#include "host/datafiles.h"
#include "host/titles.h"
#include "platform/files.h"
#include "util/dates.h"

const std::array<const char*, 4> GameOverLines = {
    "~cSL-VICTOR, along with your Sysop have set a Time/Score limit on this game in ",
    "~can effort to determine a winner.  That time/score has been reached, and the  ",
    "~cgame is now officially over.  Please view the Star Lanes bulletins to see    ",
    "~cwho the winner was, and inform your Sysop so he/she can restart a new game.  ",
};

void WriteEndMarker() {
  platform::TextOut out;
  // Never through a link in a directory others may write: a link there
  // could aim the truncation at any file.
  if (platform::CreateTextOut(EndMarkerName, out, platform::TextOutMode::InPlace, platform::Links::NotShared) != 0)
    return;
  platform::WriteText(out, "\r\n");
  platform::CloseTextOut(out);
}

bool EndDateReached(const std::string& endDate) { return DayNumber(TodayText()) >= DayNumber(endDate); }

bool EndScoreReached(std::int32_t value, std::int32_t endScore) { return endScore > 0 && value >= endScore; }

int SendGameOverMessages(const Game& game) {
  int players = 0;
  for (std::uint32_t n = 1; n <= game.config.userCount; ++n) {
    UserRecord user;
    ReadUserRecord(game, static_cast<std::uint16_t>(n), user);
    if (user.active != 1) continue;
    MessageRecord m;
    m.timeText = TimeStampText();
    m.dateText = GameDateText(game.config.gameDay);
    m.toUser = static_cast<std::int16_t>(n);
    for (std::size_t line = 0; line < GameOverLines.size(); ++line) {
      m.kind = line == 0 ? -3 : 0;
      m.text = GameOverLines[line];
      AppendMessage(game, m);
    }
    ++players;
  }
  return players;
}
