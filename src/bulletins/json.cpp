#include "bulletins/json.h"

#include "bulletins/files.h"
#include "bulletins/journal.h"
#include "bulletins/markup.h"
#include "host/datafiles.h"
#include "host/records.h"

namespace bulletins {

namespace {

void Field(std::string& out, const char* name, std::int64_t value) {
  out += ",\"";
  out += name;
  out += "\":";
  out += std::to_string(value);
}

void Field(std::string& out, const char* name, std::string_view cp437) {
  out += ",\"";
  out += name;
  out += "\":";
  AppendJsonString(out, cp437);
}

// The fields of a run's time and game date, after the opening brace.
void WhenFields(std::string& out, const history::RunWhen& when) {
  out += "\"runTime\":";
  AppendJsonString(out, when.runTime);
  Field(out, "gameDay", when.gameDay);
  Field(out, "gameDate", when.gameDate);
  Field(out, "gameDateText", when.gameDateText);
}

// The opening of every file: what it is, which version of its schema, and
// the run it is of.
std::string Opening(BulletinKind kind, const history::RunWhen& when, const std::string& stamp) {
  std::string out = "{\"schema\":\"slvictor-" + std::string(KindOf(kind).jsonKind) +
                    "\",\"version\":" + std::to_string(JsonSchemaVersion) + ",";
  WhenFields(out, when);
  Field(out, "stampText", stamp);
  return out;
}

void RunField(std::string& out, const char* name, const history::RunWhen& when) {
  out += ",\"";
  out += name;
  out += "\":{";
  WhenFields(out, when);
  out += '}';
}

void Standing(std::string& out, const history::HistoryStanding& p) {
  out += "{\"rank\":" + std::to_string(p.rank);
  // null: recorded before the history kept the user records.
  out += ",\"userNumber\":" + (p.user == 0 ? std::string("null") : std::to_string(p.user));
  Field(out, "name", p.name);
  Field(out, "title", p.title);
  Field(out, "corporation", p.corp);
  Field(out, "shipType", p.ship);
  Field(out, "value", p.value);
  out += '}';
}

void ColourFields(std::string& out, const Colour& c) {
  Field(out, "foreground", c.foreground);
  Field(out, "background", c.background);
  out += ",\"blink\":";
  out += c.blink ? "true" : "false";
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view cp437) {
  out += '"';
  // No byte of a character beyond ASCII in UTF-8 is a quote or a backslash.
  for (char ch : history::Cp437AsUtf8(std::string(cp437))) {
    if (ch == '"' || ch == '\\') out += '\\';
    out += ch;
  }
  out += '"';
}

std::string RankingJson(const history::HistoryRun& run, const std::string& stamp) {
  std::string out = Opening(BulletinKind::Ranking, run.when, stamp);
  Field(out, "mode", run.mode);
  out += ",\"gameOver\":";
  out += run.gameOver ? "true" : "false";
  out += ",\"players\":[";
  for (std::size_t k = 0; k < run.standings.size(); ++k) {
    if (k > 0) out += ',';
    out += "\n";
    Standing(out, run.standings[k]);
  }
  out += "]}\n";
  return out;
}

host::GameFileFailure JournalJson(host::Game& game, const history::RunWhen& when, const std::string& stamp,
                                  std::uint32_t lines, std::string& out) {
  out = Opening(BulletinKind::Journal, when, stamp) + ",\"lines\":[";
  if (host::GameFileFailure failure = host::OpenLogFile(game)) return failure;
  const std::uint32_t count = host::LogRecordCount(game);
  const std::uint32_t start = JournalWindowStart(count, lines);
  bool first = true;
  host::GameFileFailure failure =
      host::ForEachRecord(game, host::HostFile::DailyLog, start, count - start, [&](const std::uint8_t* bytes) {
        out += first ? "\n{\"text\":" : ",\n{\"text\":";
        first = false;
        const std::vector<ColourRun> runs = MarkupRuns(host::LogText(bytes));
        std::string text;
        for (const ColourRun& r : runs) text += r.text;
        AppendJsonString(out, text);
        out += ",\"runs\":[";
        for (std::size_t k = 0; k < runs.size(); ++k) {
          out += k == 0 ? "{\"text\":" : ",{\"text\":";
          AppendJsonString(out, runs[k].text);
          ColourFields(out, runs[k].colour);
          out += '}';
        }
        out += "]}";
      });
  if (failure) return failure;
  out += "]}\n";
  return host::CloseLogFile(game);
}

std::string MoversJson(const history::HistoryMovers& movers, const std::string& mode, const history::RunWhen& when,
                       const std::string& stamp) {
  std::string out = Opening(BulletinKind::Movers, when, stamp);
  Field(out, "mode", mode);
  // null: the first run of this game and mode.
  if (movers.hasPrevious)
    RunField(out, "previousRun", movers.previous);
  else
    out += ",\"previousRun\":null";
  out += ",\"players\":[";
  for (std::size_t k = 0; k < movers.ranked.size(); ++k) {
    const history::HistoryMove& m = movers.ranked[k];
    out += k == 0 ? "\n{\"standing\":" : ",\n{\"standing\":";
    Standing(out, m.now);
    // null: not ranked at the previous run (new).
    out += ",\"previousRank\":" + (m.previousRank == 0 ? std::string("null") : std::to_string(m.previousRank));
    out += ",\"change\":" + (m.previousRank == 0 ? std::string("null") : std::to_string(m.previousRank - m.now.rank));
    out += '}';
  }
  out += "],\"left\":[";
  for (std::size_t k = 0; k < movers.left.size(); ++k) {
    if (k > 0) out += ',';
    Standing(out, movers.left[k]);
  }
  out += "]}\n";
  return out;
}

std::string HallOfFameJson(const std::vector<history::FinishedGame>& hall, const history::RunWhen& when,
                           const std::string& stamp) {
  std::string out = Opening(BulletinKind::HallOfFame, when, stamp) + ",\"games\":[";
  for (std::size_t k = 0; k < hall.size(); ++k) {
    const history::FinishedGame& g = hall[k];
    out += k == 0 ? "\n{\"game\":" : ",\n{\"game\":";
    out += std::to_string(g.number);
    RunField(out, "firstRun", g.first);
    RunField(out, "lastRun", g.last);
    out += ",\"top\":[";
    for (std::size_t n = 0; n < g.top.size(); ++n) {
      if (n > 0) out += ',';
      Standing(out, g.top[n]);
    }
    out += "]}";
  }
  out += "]}\n";
  return out;
}

}  // namespace bulletins
