// The values file and the weight lookup. Input: the file's bytes, read
// by the program from disk and looked up by every key it holds.
#include <array>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "run/run.h"
#include "scoring/values.h"
#include "support.h"
#include "util/text.h"

namespace {

// The weights under test, as a run holds them.
scoring::WeightLines weights;

// A tab counts as a blank in a number.
std::string TabsAsBlanks(std::string text) {
  for (char& c : text)
    if (c == '\t') c = ' ';
  return text;
}

// Blanks and tabs around the key are no part of it; a tab inside is.
std::string KeyOfLine(const std::string& line, std::size_t eq) {
  const std::string key = line.substr(0, eq);
  const std::size_t first = key.find_first_not_of(" \t");
  return first == std::string::npos ? std::string() : key.substr(first, key.find_last_not_of(" \t") - first + 1);
}

// The first line whose key matches answers; its weight is what follows "=".
std::int32_t ExpectedWeight(const std::string& key) {
  const std::string wanted = util::CountryUpperText(key);
  for (const std::string& line : weights) {
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    if (util::CountryUpperText(KeyOfLine(line, eq)) == wanted)
      return util::TextToInt(TabsAsBlanks(line.substr(eq + 1)));
  }
  return 0;
}

std::string AsciiLower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// Every key the table holds, and a few of the program's own keys.
void CheckLookups(std::size_t seed) {
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < 4; ++i) {
    const std::string line = scoring::DefaultValueLines[(seed + 13 * i) % scoring::DefaultValueLines.size()];
    keys.push_back(line.substr(0, line.find('=')));
  }
  for (const std::string& line : weights) {
    const std::size_t eq = line.find('=');
    if (eq != std::string::npos) keys.push_back(KeyOfLine(line, eq));
  }
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const std::int32_t weight = scoring::LookupWeight(weights, keys[i]);
    FUZZ_CHECK(weight == ExpectedWeight(keys[i]), "LookupWeight", fuzz::Shown(keys[i]));
    if (i < 8)
      FUZZ_CHECK(scoring::LookupWeight(weights, AsciiLower(keys[i])) == weight, "LookupWeight depends on case",
                 fuzz::Shown(keys[i]));
  }
}

// The lines a DOS text file holds: each ends at a line feed, with the
// carriage return before it; only the first 255 characters are kept and
// empty lines are skipped.
std::array<std::string, scoring::ValueLineCount> FileLines(const std::string& text) {
  std::array<std::string, scoring::ValueLineCount> lines;
  std::size_t row = 0;
  for (std::size_t at = 0; at < text.size() && row < lines.size();) {
    std::size_t end = text.find('\n', at);
    std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (end != std::string::npos && !line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > scoring::ValueLineLength) line.resize(scoring::ValueLineLength);
    if (!line.empty()) lines[row++] = line;
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  const std::array<std::string, scoring::ValueLineCount> lines = FileLines(text);
  weights = lines;
  CheckLookups(size);

  {
    fuzz::InScratchDirectory scratch;
    {
      std::ofstream file(scoring::ValuesFileName, std::ios::binary | std::ios::trunc);
      file.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    weights = scoring::WeightLines{};
    scoring::ReadValuesFile(weights);
  }
  for (std::size_t i = 0; i < lines.size(); ++i)
    FUZZ_CHECK(weights[i] == lines[i], "line read from the file",
               std::to_string(i + 1) + ": " + fuzz::Shown(weights[i]));
  return 0;
}
