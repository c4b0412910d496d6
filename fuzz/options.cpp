// Argument splitting and option evaluation on any arguments. Input: the
// arguments, one per line.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "run/options.h"
#include "run/run.h"
#include "run/settings.h"
#include "support.h"
#include "util/dates.h"
#include "util/text.h"

namespace {

std::vector<std::string> Arguments(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args;
  if (size == 0) return args;
  std::string current;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') {
      args.push_back(current);
      current.clear();
    } else {
      current += static_cast<char>(data[i]);
    }
  }
  args.push_back(current);
  return args;
}

bool HasLowerCase(const std::string& text) {
  for (char c : text)
    if (c >= 'a' && c <= 'z') return true;
  return false;
}

void CheckSplit(const std::string& arg) {
  const run::ParamEntry row = run::SplitParam(arg);
  FUZZ_CHECK(row.name.size() <= 40 && row.value.size() <= 40, "row texts cut to 40");
  FUZZ_CHECK(!HasLowerCase(row.name) && !HasLowerCase(row.value), "row texts in upper case");
  const std::size_t colon = arg.find(':');
  std::string name = run::UpperText(arg.substr(0, colon)).substr(0, 40);
  if (!name.empty() && (name[0] == '-' || name[0] == '/')) name.erase(0, 1);
  const std::string value = colon == std::string::npos ? "" : run::UpperText(arg.substr(colon + 1)).substr(0, 40);
  FUZZ_CHECK(row.name == name && row.value == value, "split", fuzz::Shown(arg));
}

// The whole-number reading of an option value, where it is plainly decimal.
void CheckNumber(const run::ParamTable& params, const run::ParamEntry& row) {
  const std::string& v = row.value;
  std::size_t i = 0;
  while (i < v.size() && v[i] == ' ') ++i;
  bool negative = false;
  if (i < v.size() && (v[i] == '+' || v[i] == '-')) negative = v[i++] == '-';
  if (i == v.size() || v.size() - i > 12) return;
  long long magnitude = 0;
  for (; i < v.size(); ++i) {
    if (v[i] < '0' || v[i] > '9') return;
    magnitude = magnitude * 10 + (v[i] - '0');
  }
  const long long n = negative ? -magnitude : magnitude;
  const std::int32_t want = n < -2147483648LL || n > 2147483647LL ? 0 : static_cast<std::int32_t>(n);
  FUZZ_CHECK(run::ParamNumber(params, row.name) == want, "ParamNumber", fuzz::Shown(v));
}

void CheckSettings(const run::ParamTable& params, const run::RunSettings& s, bool endDateReached, bool pcb, bool wc) {
  FUZZ_CHECK(!(pcb && wc), "/PCB with /WC accepted");
  if (run::ParamExists(params, "BLTDIR"))
    FUZZ_CHECK(!s.bulletinDir.empty() && s.bulletinDir.size() <= 79 && s.bulletinDir.back() == '\\', "bulletinDir");
  if (run::ParamExists(params, "BLTNAME"))
    FUZZ_CHECK(util::ValidFileName(run::BaseNameOf(s, bulletins::BulletinKind::Ranking)) &&
                   run::BaseNameOf(s, bulletins::BulletinKind::Ranking) == run::ParamValue(params, "BLTNAME"),
               "the ranking base name");
  if (run::ParamExists(params, "JNLNAME"))
    FUZZ_CHECK(util::ValidFileName(run::BaseNameOf(s, bulletins::BulletinKind::Journal)) &&
                   run::BaseNameOf(s, bulletins::BulletinKind::Journal) == run::ParamValue(params, "JNLNAME"),
               "the journal base name");
  if (run::ParamExists(params, "JLINES")) {
    // A count beyond 16 bits is the largest; any other is taken to 16 bits.
    const std::string v = run::ParamValue(params, "JLINES");
    const std::size_t sign = v.starts_with('+') ? 1 : 0;
    const bool hugeDecimal = v.size() > sign && v.find_first_not_of("0123456789", sign) == std::string::npos &&
                             run::ParamNumber(params, "JLINES") == 0 &&
                             v.find_first_not_of('0', sign) != std::string::npos;
    const auto lines = static_cast<std::uint16_t>(run::ParamNumber(params, "JLINES"));
    const std::uint16_t want = hugeDecimal || run::ParamNumber(params, "JLINES") > 65535 ? 65535
                               : lines == 65535                                          ? 32767
                                                                                         : lines;
    FUZZ_CHECK(s.journalLines == want, "journalLines", fuzz::Shown(v));
  }
  if (run::ParamExists(params, "ENDBYSCORE")) FUZZ_CHECK(s.endScore >= 1, "endScore accepted below 1");
  if (!s.endDate.empty())
    FUZZ_CHECK(util::IsValidDate(s.endDate) && s.endDate.find_first_of("-/") == std::string::npos, "endDate");
  for (const bulletins::FormRow& row : bulletins::FormTable)
    FUZZ_CHECK(s.forms[bulletins::IndexOf(row.form)] == run::ParamExists(params, row.option), "form wanted",
               row.option);
  if (endDateReached)
    FUZZ_CHECK(!s.endDate.empty() && util::DayNumber(util::TodayText()) >= util::DayNumber(s.endDate), "gameOver");
  if (s.sendMessages) FUZZ_CHECK(s.endScore > 0 || !s.endDate.empty(), "sendMessages without an end");
  FUZZ_CHECK(s.forms[bulletins::IndexOf(bulletins::Form::PcBoard)] == pcb &&
                 s.forms[bulletins::IndexOf(bulletins::Form::WildCat)] == wc,
             "@-code forms");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> args = Arguments(data, size);
  for (const std::string& arg : args) CheckSplit(arg);

  // The table LoadParams makes of arguments that name no parameter file.
  run::ParamTable params;
  for (std::size_t k = 0; k < args.size() && k < params.rows.size(); ++k) params.rows[k] = run::SplitParam(args[k]);
  params.source.argumentCount = static_cast<int>(args.size());
  for (const run::ParamEntry& row : params.rows)
    if (run::ParamIndex(params, row.name) != 0 && &params.rows[run::ParamIndex(params, row.name) - 1] == &row)
      CheckNumber(params, row);

  platform::ScreenStartUpWith(platform::ScreenOutput::None);
  const bool help = run::ParamExists(params, "?") || run::ParamExists(params, "H") ||
                    run::ParamExists(params, "HELP") || args.empty();
  const bool pcb = run::ParamExists(params, "PCB"), wc = run::ParamExists(params, "WC");
  const bool runCanStart = !help && run::OptionsLetRunStart(params, run::RunSettings{});
  int stopCode = -1;
  run::RunSettings s;
  bool endDateReached = false;
  {
    fuzz::InScratchDirectory scratch;  // a reached end date writes the end marker
    try {
      s = run::ApplyOptions(params, run::RunSettings{}, true, endDateReached);
    } catch (const fuzz::ProgramEnded& end) {
      stopCode = end.code;
    }
  }
  if (stopCode >= 0) {
    FUZZ_CHECK(stopCode == (help ? 0 : run::ExitUsage), "option stop with a code other than the usage error's");
    FUZZ_CHECK(!runCanStart, "the game's files opened for a run its options stop");
    return 0;
  }
  FUZZ_CHECK(!help, "help screen returned");
  // The game is needed exactly when the run goes on to a bulletin form.
  const bool anyForm = std::find(s.forms.begin(), s.forms.end(), true) != s.forms.end();
  FUZZ_CHECK(runCanStart == anyForm, "the game's files opened or not against the options");
  CheckSettings(params, s, endDateReached, pcb, wc);
  return 0;
}
