#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <span>

#include "host/records.h"
#include "slgame.h"

namespace slgame {

std::uint8_t* Table::At(std::size_t n) {
  if ((n + 1) * recordSize > bytes.size()) bytes.resize((n + 1) * recordSize, 0);
  return bytes.data() + n * recordSize;
}

Game::Game() : config(host::ConfigRecordSize, 0) {
  users.recordSize = host::UserRecordSize;
  ships.recordSize = host::ShipRecordSize;
  planets.recordSize = host::PlanetRecordSize;
  sectors.recordSize = host::SectorRecordSize;
  logs.recordSize = host::LogRecordSize;
  messages.recordSize = host::MessageRecordSize;
}

namespace {

constexpr std::size_t MaxSector = host::FieldCapacity(host::UserRecordFields, "explored") * 8;  // a bit each
// (2 - 2^-39) * 2^126, the largest Real48.
const double MaxReal48 = std::ldexp(2.0 - std::ldexp(1.0, -39), 126);

struct KindInfo {
  Kind kind;
  const char* word;
  std::span<const host::RecordField> fields;
  bool numbered;
  const char* file;
  std::size_t recordSize;
};

const KindInfo Kinds[] = {
    {Kind::Config, "config", host::ConfigRecordFields, false, "SLCFIG.DAT", host::ConfigRecordSize},
    {Kind::User, "user", host::UserRecordFields, true, "SLUSER.DAT", host::UserRecordSize},
    {Kind::Ship, "ship", host::ShipRecordFields, true, "SLSHIP.DAT", host::ShipRecordSize},
    {Kind::Planet, "planet", host::PlanetRecordFields, true, "SLPLAN.DAT", host::PlanetRecordSize},
    {Kind::Sector, "sector", host::SectorRecordFields, true, "SLSECT.DAT", host::SectorRecordSize},
    {Kind::Log, "log", host::LogRecordFields, false, "SLOPENG.DAT", host::LogRecordSize},
    {Kind::Message, "message", host::MessageRecordFields, false, "SLSMF.DAT", host::MessageRecordSize},
};

// The config fields that count the records of a file.
struct CountField {
  const host::RecordField& field;
  Kind kind;
};

const CountField Counts[] = {
    {host::FindField(host::ConfigRecordFields, "sectorCount"), Kind::Sector},
    {host::FindField(host::ConfigRecordFields, "userCount"), Kind::User},
    {host::FindField(host::ConfigRecordFields, "shipCount"), Kind::Ship},
    {host::FindField(host::ConfigRecordFields, "planetCount"), Kind::Planet},
};

Table& TableOf(Game& game, Kind kind) {
  switch (kind) {
    case Kind::User: return game.users;
    case Kind::Ship: return game.ships;
    case Kind::Planet: return game.planets;
    case Kind::Sector: return game.sectors;
    case Kind::Log: return game.logs;
    default: return game.messages;
  }
}

// ---- values -----------------------------------------------------------

std::string Quote(const std::string& text) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out = "\"";
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Shortest text that reads back as the same value; plain digits for
// everyday amounts, an exponent for the very large and very small.
std::string RealText(double v) {
  char buffer[64];
  double a = std::fabs(v);
  bool plain = std::isfinite(v) && a < 1e16 && a >= 1e-4;
  auto result = plain ? std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed)
                      : std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, result.ptr);
}

std::string BitmapText(const std::uint8_t* bitmap) {
  std::string out;
  std::size_t s = 1;
  auto explored = [&](std::size_t k) { return (bitmap[(k - 1) / 8] >> (7 - (k - 1) % 8)) & 1; };
  while (s <= MaxSector) {
    if (!explored(s)) {
      // Whole empty bytes at once: most of a bitmap is zero.
      s = (s % 8 == 1 && bitmap[(s - 1) / 8] == 0) ? s + 8 : s + 1;
      continue;
    }
    std::size_t end = s;
    while (end + 1 <= MaxSector && explored(end + 1)) ++end;
    if (!out.empty()) out += ',';
    out += std::to_string(s);
    if (end > s) out += "-" + std::to_string(end);
    s = end + 1;
  }
  return out;
}

// The field's value as the description writes it; nullopt when it is zero,
// unless zero values are wanted too.
std::optional<std::string> ValueText(const host::RecordField& f, const std::uint8_t* record, bool zeroToo) {
  const std::uint8_t* p = record + f.offset;
  const auto unlessZero = [&](bool zero, std::string text) -> std::optional<std::string> {
    if (zero && !zeroToo) return std::nullopt;
    return text;
  };
  switch (f.type) {
    case host::FieldType::Byte: return unlessZero(p[0] == 0, std::to_string(p[0]));
    case host::FieldType::Word: return unlessZero(host::GetWord(p) == 0, std::to_string(host::GetWord(p)));
    case host::FieldType::Integer: return unlessZero(host::GetInteger(p) == 0, std::to_string(host::GetInteger(p)));
    case host::FieldType::LongInt: return unlessZero(host::GetLongInt(p) == 0, std::to_string(host::GetLongInt(p)));
    case host::FieldType::Double: return unlessZero(host::GetDouble(p) == 0.0, RealText(host::GetDouble(p)));
    case host::FieldType::Real48: return unlessZero(host::GetReal48(p) == 0.0, RealText(host::GetReal48(p)));
    case host::FieldType::Text: {
      std::string text = host::GetText(p, f.capacity);
      return unlessZero(text.empty(), Quote(text));
    }
    case host::FieldType::Bitmap: {
      std::string list = BitmapText(p);
      return unlessZero(list.empty(), list);
    }
  }
  return std::nullopt;
}

// What a field holds and the values it takes, for `slgame fields`.
std::string FieldRange(const host::RecordField& f) {
  switch (f.type) {
    case host::FieldType::Byte: return "byte      0 to 255";
    case host::FieldType::Word: return "word      0 to 65535";
    case host::FieldType::Integer: return "integer   -32768 to 32767";
    case host::FieldType::LongInt: return "longint   -2147483648 to 2147483647";
    case host::FieldType::Double: return "double    any number, such as 1234.5 or -1e6";
    case host::FieldType::Real48: return "real48    a number from about -1.7e38 to 1.7e38";
    case host::FieldType::Text: return "text      up to " + std::to_string(f.capacity) + " characters in double quotes";
    case host::FieldType::Bitmap: return "sectors   a list of sectors 1 to 5000, such as 1,5-9,20";
  }
  return "";
}

// The field names of a kind, for the message about an unknown one.
std::string FieldNames(const KindInfo& kind) {
  std::string names;
  for (const host::RecordField& f : kind.fields) names += std::string(names.empty() ? "" : ", ") + f.name;
  if (kind.kind == Kind::Config) names += ", corporations";
  return names;
}

bool ParseInteger(const std::string& text, std::int64_t low, std::int64_t high, std::int64_t& value) {
  const char* end = text.data() + text.size();
  auto result = std::from_chars(text.data(), end, value);
  return !text.empty() && result.ec == std::errc{} && result.ptr == end && value >= low && value <= high;
}

bool ParseReal(const std::string& text, double& value) {
  const char* end = text.data() + text.size();
  auto result = std::from_chars(text.data(), end, value);
  return !text.empty() && result.ec == std::errc{} && result.ptr == end;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool ParseHexBytes(const std::string& text, Bytes& out) {
  if (text.empty() || text.size() % 2 != 0) return false;
  out.clear();
  for (std::size_t i = 0; i < text.size(); i += 2) {
    int hi = HexValue(text[i]), lo = HexValue(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
  }
  return true;
}

bool ParseBitmap(const std::string& text, std::uint8_t* bitmap, std::size_t size, std::string& error) {
  std::memset(bitmap, 0, size);
  if (text.empty()) return true;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    std::size_t dash = part.find('-');
    std::int64_t from = 0, to = 0;
    bool ok = dash == std::string::npos ? ParseInteger(part, 1, MaxSector, from)
                                        : ParseInteger(part.substr(0, dash), 1, MaxSector, from) &&
                                              ParseInteger(part.substr(dash + 1), 1, MaxSector, to);
    if (dash == std::string::npos) to = from;
    if (!ok || to < from) {
      error = "bad sector list part \"" + part + "\" (sectors 1 to 5000, ranges a-b)";
      return false;
    }
    for (std::int64_t s = from; s <= to; ++s) bitmap[(s - 1) / 8] |= static_cast<std::uint8_t>(0x80 >> ((s - 1) % 8));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return true;
}

struct Token {
  std::string key;
  std::string value;
  bool hasValue = false;
  bool quoted = false;
};

bool SetField(const host::RecordField& f, const Token& t, std::uint8_t* record, std::string& error) {
  std::uint8_t* p = record + f.offset;
  const std::string& v = t.value;
  auto range = [&](std::int64_t low, std::int64_t high, std::int64_t& value) {
    if (t.quoted || !ParseInteger(v, low, high, value)) {
      error = std::string("field ") + f.name + " needs a whole number from " + std::to_string(low) + " to " +
              std::to_string(high) + ", not \"" + v + "\"";
      return false;
    }
    return true;
  };
  std::int64_t n = 0;
  switch (f.type) {
    case host::FieldType::Byte:
      if (!range(0, 255, n)) return false;
      p[0] = static_cast<std::uint8_t>(n);
      return true;
    case host::FieldType::Word:
      if (!range(0, 65535, n)) return false;
      host::PutWord(p, static_cast<std::uint16_t>(n));
      return true;
    case host::FieldType::Integer:
      if (!range(-32768, 32767, n)) return false;
      host::PutInteger(p, static_cast<std::int16_t>(n));
      return true;
    case host::FieldType::LongInt:
      if (!range(-2147483648LL, 2147483647LL, n)) return false;
      host::PutLongInt(p, static_cast<std::int32_t>(n));
      return true;
    case host::FieldType::Double:
    case host::FieldType::Real48: {
      double d = 0;
      bool ok = !t.quoted && ParseReal(v, d);
      if (ok && f.type == host::FieldType::Real48 && (!std::isfinite(d) || std::fabs(d) > MaxReal48)) ok = false;
      if (!ok) {
        error = std::string("field ") + f.name + " needs a number" +
                (f.type == host::FieldType::Real48 ? " within the range of a Real48" : "") + ", not \"" + v + "\"";
        return false;
      }
      if (f.type == host::FieldType::Double)
        host::PutDouble(p, d);
      else
        host::PutReal48(p, d);
      return true;
    }
    case host::FieldType::Text:
      if (!t.quoted) {
        error = std::string("field ") + f.name + " needs a text in double quotes";
        return false;
      }
      if (v.size() > f.capacity) {
        error = std::string("field ") + f.name + " holds at most " + std::to_string(f.capacity) + " characters, not " +
                std::to_string(v.size());
        return false;
      }
      host::PutText(p, v, f.capacity);
      return true;
    case host::FieldType::Bitmap:
      if (t.quoted) {
        error = std::string("field ") + f.name + " needs a sector list such as 1,5-9,20";
        return false;
      }
      if (!ParseBitmap(v, p, f.capacity, error)) {
        error = std::string("field ") + f.name + ": " + error;
        return false;
      }
      return true;
  }
  return false;
}

// Splits a line into tokens: word, word=value, word="text", "text".
bool Tokenize(const std::string& line, std::vector<Token>& tokens, std::string& error) {
  std::size_t i = 0;
  auto readQuoted = [&](std::string& out) {
    ++i;  // opening quote
    while (i < line.size() && line[i] != '"') {
      char c = line[i++];
      if (c != '\\') {
        out += c;
        continue;
      }
      if (i >= line.size()) break;
      char e = line[i++];
      if (e == '"' || e == '\\') {
        out += e;
      } else if (e == 'x' && i + 1 < line.size() && HexValue(line[i]) >= 0 && HexValue(line[i + 1]) >= 0) {
        out += static_cast<char>(HexValue(line[i]) * 16 + HexValue(line[i + 1]));
        i += 2;
      } else {
        error = std::string("bad escape \\") + e + " (use \\\" \\\\ or \\xHH)";
        return false;
      }
    }
    if (i >= line.size()) {
      error = "text without its closing double quote";
      return false;
    }
    ++i;  // closing quote
    return true;
  };
  auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (true) {
    while (i < line.size() && isBlank(line[i])) ++i;
    if (i >= line.size() || line[i] == '#') return true;
    Token t;
    if (line[i] == '"') {
      t.quoted = t.hasValue = true;
      if (!readQuoted(t.value)) return false;
    } else {
      while (i < line.size() && !isBlank(line[i]) && line[i] != '=' && line[i] != '"' && line[i] != '#')
        t.key += line[i++];
      if (i < line.size() && line[i] == '=') {
        ++i;
        t.hasValue = true;
        if (i < line.size() && line[i] == '"') {
          t.quoted = true;
          if (!readQuoted(t.value)) return false;
        } else {
          while (i < line.size() && !isBlank(line[i]) && line[i] != '#') t.value += line[i++];
        }
      } else if (i < line.size() && line[i] == '"') {
        error = "a text must follow \"=\"";
        return false;
      }
    }
    if (i < line.size() && !isBlank(line[i]) && line[i] != '#') {
      error = "blank expected after \"" + (t.key.empty() ? t.value : t.key) + "\"";
      return false;
    }
    tokens.push_back(t);
  }
}

struct Override {
  std::size_t offset;
  Bytes bytes;
};

// One record line taken apart: fill, fields, raw bytes.
struct RecordLine {
  std::optional<std::uint8_t> fill;
  std::vector<std::pair<const host::RecordField*, Token>> fields;
  std::vector<Override> overrides;
  std::optional<std::size_t> corporations;  // 0 to 65535
};

bool ApplyRecord(const RecordLine& line, std::uint8_t* record, std::size_t size, std::string& error) {
  if (line.fill) std::memset(record, *line.fill, size);
  for (const auto& [field, token] : line.fields)
    if (!SetField(*field, token, record, error)) return false;
  for (const Override& o : line.overrides) std::memcpy(record + o.offset, o.bytes.data(), o.bytes.size());
  return true;
}

bool ParseRecordLine(const KindInfo& kind, std::size_t recordSize, const std::vector<Token>& tokens, std::size_t first,
                     RecordLine& out, std::string& error) {
  std::set<std::string> seen;
  for (std::size_t k = first; k < tokens.size(); ++k) {
    const Token& t = tokens[k];
    if (t.key.empty() && t.quoted && kind.kind == Kind::Log && k == first) {
      out.fields.push_back({&host::LogRecordFields[0], t});
      seen.insert("text");
      continue;
    }
    if (!t.hasValue) {
      error = "\"" + (t.key.empty() ? t.value : t.key) + "\" needs \"=\" and a value";
      return false;
    }
    if (!t.key.empty() && t.key[0] == '@') {
      std::int64_t offset = 0;
      Override o;
      if (!ParseInteger(t.key.substr(1), 0, static_cast<std::int64_t>(recordSize) - 1, offset) || t.quoted ||
          !ParseHexBytes(t.value, o.bytes)) {
        error = "bad raw bytes \"" + t.key + "=" + t.value + "\" (@OFFSET=HEXBYTES, offset 0 to " +
                std::to_string(recordSize - 1) + ")";
        return false;
      }
      o.offset = static_cast<std::size_t>(offset);
      if (o.offset + o.bytes.size() > recordSize) {
        error = "raw bytes at " + t.key + " run past the end of the " + std::to_string(recordSize) + "-byte record";
        return false;
      }
      out.overrides.push_back(o);
      continue;
    }
    if (!seen.insert(t.key).second) {
      error = "field " + t.key + " given twice";
      return false;
    }
    if (t.key == "fill") {
      Bytes b;
      if (t.quoted || !ParseHexBytes(t.value, b) || b.size() != 1) {
        error = "fill needs one byte in hexadecimal, such as fill=FF";
        return false;
      }
      out.fill = b[0];
      continue;
    }
    if (t.key == "corporations" && kind.kind == Kind::Config) {
      std::int64_t n = 0;
      if (t.quoted || !ParseInteger(t.value, 0, 65535, n)) {
        error = "corporations needs a whole number from 0 to 65535";
        return false;
      }
      out.corporations = static_cast<std::size_t>(n);
      continue;
    }
    auto it = std::find_if(kind.fields.begin(), kind.fields.end(),
                           [&](const host::RecordField& f) { return t.key == f.name; });
    if (it == kind.fields.end()) {
      error = "unknown field \"" + t.key + "\" for " + kind.word + "; its fields are " + FieldNames(kind) +
              " (besides fill and @OFFSET; slgame fields describes them)";
      return false;
    }
    out.fields.push_back({&*it, t});
  }
  return true;
}

}  // namespace

bool ParseDescription(const std::string& text, Game& game, std::string& error) {
  game = Game{};
  std::optional<RecordLine> configLine;
  std::size_t configLineNumber = 0;
  std::map<Kind, std::set<std::size_t>> given;
  std::size_t lineNumber = 0;
  std::size_t start = 0;
  auto fail = [&](const std::string& message) {
    error = "line " + std::to_string(lineNumber) + ": " + message;
    return false;
  };
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    std::vector<Token> tokens;
    std::string message;
    if (!Tokenize(line, tokens, message)) return fail(message);
    if (tokens.empty()) continue;
    const Token& head = tokens[0];
    const KindInfo* kind = nullptr;
    for (const KindInfo& k : Kinds)
      if (!head.hasValue && head.key == k.word) kind = &k;
    if (kind == nullptr)
      return fail("unknown line \"" + (head.key.empty() ? head.value : head.key) +
                  "\" (config, user, ship, planet, sector, log or message)");

    std::size_t first = 1;
    std::size_t number = 0;
    if (kind->numbered) {
      std::int64_t n = 0;
      if (tokens.size() < 2 || tokens[1].hasValue || !ParseInteger(tokens[1].key, 0, 65535, n))
        return fail(std::string(kind->word) + " needs its record number (0 to 65535) first");
      number = static_cast<std::size_t>(n);
      if (!given[kind->kind].insert(number).second)
        return fail(std::string(kind->word) + " " + std::to_string(number) + " given twice");
      first = 2;
    }
    std::size_t recordSize = kind->kind == Kind::Config ? host::ConfigRecordSize : TableOf(game, kind->kind).recordSize;
    RecordLine record;
    if (!ParseRecordLine(*kind, recordSize, tokens, first, record, message)) return fail(message);

    if (kind->kind == Kind::Config) {
      if (configLine) return fail("a second config line (the first is line " + std::to_string(configLineNumber) + ")");
      configLine = record;
      configLineNumber = lineNumber;
      continue;
    }
    Table& table = TableOf(game, kind->kind);
    std::size_t n = kind->numbered ? number : table.Count();
    if (!ApplyRecord(record, table.At(n), table.recordSize, message)) return fail(message);
  }

  // The counts default to the highest record given; the files reach the counts.
  RecordLine config = configLine.value_or(RecordLine{});
  lineNumber = configLineNumber;
  auto highest = [&](Kind kind) { return given[kind].empty() ? std::size_t{0} : *given[kind].rbegin(); };
  std::string message;
  if (config.fill) std::memset(game.config.data(), *config.fill, host::ConfigRecordSize);
  RecordLine fieldsOnly = config;
  fieldsOnly.fill.reset();
  fieldsOnly.overrides.clear();
  for (const CountField& count : Counts) {
    bool explicitCount =
        std::any_of(config.fields.begin(), config.fields.end(), [&](const auto& f) { return f.first == &count.field; });
    if (!explicitCount) {
      Token t;
      t.key = count.field.name;
      t.value = std::to_string(highest(count.kind));
      t.hasValue = true;
      fieldsOnly.fields.push_back({&count.field, t});
    }
  }
  if (!ApplyRecord(fieldsOnly, game.config.data(), host::ConfigRecordSize, message)) return fail(message);
  for (const Override& o : config.overrides) std::memcpy(game.config.data() + o.offset, o.bytes.data(), o.bytes.size());
  game.corporations = config.corporations.value_or(0);

  for (const CountField& count : Counts) {
    Table& table = TableOf(game, count.kind);
    table.At(std::max<std::size_t>(host::GetWord(game.config.data() + count.field.offset), highest(count.kind)));
  }
  return true;
}

std::string PrintDescription(const Game& game, bool zeroToo) {
  std::string out = "config";
  for (const host::RecordField& f : host::ConfigRecordFields)
    out += std::string(" ") + f.name + "=" + ValueText(f, game.config.data(), true).value_or("0");
  out += " corporations=" + std::to_string(game.corporations) + "\n";

  for (const KindInfo& kind : Kinds) {
    if (kind.kind == Kind::Config) continue;
    const Table& table = TableOf(const_cast<Game&>(game), kind.kind);
    for (std::size_t n = 0; n < table.Count(); ++n) {
      std::string fields;
      for (const host::RecordField& f : kind.fields) {
        const std::optional<std::string> v = ValueText(f, table.At(n), zeroToo);
        if (v) fields += std::string(" ") + f.name + "=" + *v;
      }
      if (kind.numbered) {
        if (!fields.empty()) out += std::string(kind.word) + " " + std::to_string(n) + fields + "\n";
      } else if (kind.kind == Kind::Log) {
        const host::RecordField& text = host::LogRecordFields[0];
        out += "log " + Quote(host::GetText(table.At(n) + text.offset, text.capacity)) + "\n";
      } else {
        out += std::string(kind.word) + fields + "\n";
      }
    }
  }
  return out;
}

std::string PrintFields() {
  std::string out;
  for (const KindInfo& kind : Kinds) {
    const std::string size = std::to_string(kind.recordSize) + "-byte record";
    out += std::string(kind.word) + (kind.numbered ? " N" : "") + ": " + kind.file + ", " +
           (kind.kind == Kind::Config ? "one " + size : size + "s");
    if (kind.numbered) out += ", N from 0 to 65535";
    if (kind.kind == Kind::Log || kind.kind == Kind::Message) out += ", in the order given";
    out += "\n";
    for (const host::RecordField& f : kind.fields) {
      std::string name = f.name;
      out += "  " + name + std::string(name.size() < 24 ? 24 - name.size() : 1, ' ') + FieldRange(f) + "\n";
    }
    if (kind.kind == Kind::Config)
      out += "  corporations            count     0 to 65535 records of SLCORP.DAT (" +
             std::to_string(host::CorpRecordSize) + " bytes each)\n";
    if (kind.kind == Kind::Log) out += "  (the text may stand alone: log \"text\")\n";
  }
  out +=
      "Every kind also takes fill=HH (the record filled with the byte HH first) and\n"
      "@OFFSET=HEXBYTES (raw bytes written at a byte offset of the record last).\n"
      "A field not given is zero. Texts take \\\" \\\\ and \\xHH for a quote, a backslash\n"
      "and any byte.\n";
  return out;
}

}  // namespace slgame
