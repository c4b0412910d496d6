// The functions a run on the largest game spends its time in, one record
// or line at a time.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bulletins/markup.h"
#include "bulletins/ranking.h"
#include "host/records.h"
#include "scoring/calculate.h"

namespace {

constexpr int Records = 4096;

std::vector<std::uint8_t> EncodedShips() {
  std::mt19937 rng(1);
  std::vector<std::uint8_t> bytes(Records * host::ShipRecordSize);
  for (int k = 0; k < Records; ++k) {
    host::ShipRecord s;
    s.active = rng() % 10 != 0;
    s.owner = static_cast<std::int16_t>(static_cast<int>(rng() % 700) - 100);
    s.fighters = static_cast<std::int32_t>(rng() % 20000);
    s.shields = static_cast<std::int32_t>(rng() % 5000);
    s.holds = static_cast<std::uint8_t>(rng());
    s.kills = static_cast<std::uint16_t>(rng() % 200);
    host::EncodeShip(s, bytes.data() + static_cast<std::size_t>(k) * host::ShipRecordSize);
  }
  return bytes;
}

std::vector<std::uint8_t> EncodedPlanets() {
  std::mt19937 rng(2);
  std::vector<std::uint8_t> bytes(Records * host::PlanetRecordSize);
  for (int k = 0; k < Records; ++k) {
    host::PlanetRecord p;
    p.active = rng() % 10 != 0;
    p.owner = static_cast<std::int16_t>(static_cast<int>(rng() % 700) - 100);
    p.oreOnHand = static_cast<std::int32_t>(rng() % 100000);
    p.treasuryCredits = static_cast<double>(rng() % 10000000) / 2;
    host::EncodePlanet(p, bytes.data() + static_cast<std::size_t>(k) * host::PlanetRecordSize);
  }
  return bytes;
}

std::vector<std::uint8_t> EncodedSectors() {
  std::mt19937 rng(3);
  std::vector<std::uint8_t> bytes(Records * host::SectorRecordSize);
  for (int k = 0; k < Records; ++k) {
    host::SectorRecord s;
    s.deployedFighters = static_cast<std::int32_t>(rng() % 10000);
    s.fighterOwner = static_cast<std::int16_t>(rng() % 600);
    s.deployedArmidMines = static_cast<std::uint8_t>(rng());
    s.mineOwner = static_cast<std::int16_t>(rng() % 600);
    host::EncodeSector(s, bytes.data() + static_cast<std::size_t>(k) * host::SectorRecordSize);
  }
  return bytes;
}

scoring::ObjectWeights SomeWeights() {
  scoring::ObjectWeights w;
  w.deployedFighters = 10;
  w.deployedArmidMines = 3;
  w.deployedLimpetMines = -7;
  for (std::size_t i = 0; i < w.ship.size(); ++i) w.ship[i] = static_cast<std::int32_t>(i * 3) - 20;
  for (std::size_t i = 0; i < w.planet.size(); ++i) w.planet[i] = static_cast<std::int32_t>(i * 5) - 9;
  return w;
}

host::UserRecord SomeUser() {
  host::UserRecord u;
  u.name = "Kira Voidrunner the Magnificent 417";
  u.active = 1;
  u.corpNumber = 12;
  u.alignment = -1234;
  u.experience = 987654;
  u.shipNumber = 417;
  u.bankBalance = 123456.5;
  u.creditsOnHand = 777.25;
  std::mt19937 rng(4);
  for (auto& b : u.explored) b = static_cast<std::uint8_t>(rng());
  return u;
}

// Per-owner accumulation straight from the records' bytes: what the
// calculation does with every block of the ship, planet and sector files.
void BM_OwnerSumsOfShips(benchmark::State& state) {
  const auto bytes = EncodedShips();
  const scoring::ObjectWeights w = SomeWeights();
  auto sums = std::make_unique<scoring::OwnerSums>();
  for (auto _ : state) {
    for (int k = 0; k < Records; ++k) {
      scoring::AddShip(bytes.data() + static_cast<std::size_t>(k) * host::ShipRecordSize, w, *sums);
    }
    benchmark::DoNotOptimize(sums->sum.data());
  }
  state.SetItemsProcessed(state.iterations() * Records);
  state.SetBytesProcessed(state.iterations() * Records * static_cast<std::int64_t>(host::ShipRecordSize));
}
BENCHMARK(BM_OwnerSumsOfShips);

void BM_OwnerSumsOfPlanets(benchmark::State& state) {
  const auto bytes = EncodedPlanets();
  const scoring::ObjectWeights w = SomeWeights();
  auto sums = std::make_unique<scoring::OwnerSums>();
  for (auto _ : state) {
    for (int k = 0; k < Records; ++k) {
      scoring::AddPlanet(bytes.data() + static_cast<std::size_t>(k) * host::PlanetRecordSize, w, *sums);
    }
    benchmark::DoNotOptimize(sums->sum.data());
  }
  state.SetItemsProcessed(state.iterations() * Records);
  state.SetBytesProcessed(state.iterations() * Records * static_cast<std::int64_t>(host::PlanetRecordSize));
}
BENCHMARK(BM_OwnerSumsOfPlanets);

void BM_OwnerSumsOfSectors(benchmark::State& state) {
  const auto bytes = EncodedSectors();
  const scoring::ObjectWeights w = SomeWeights();
  auto sums = std::make_unique<scoring::OwnerSums>();
  for (auto _ : state) {
    for (int k = 0; k < Records; ++k) {
      scoring::AddSector(bytes.data() + static_cast<std::size_t>(k) * host::SectorRecordSize, w, *sums);
    }
    benchmark::DoNotOptimize(sums->sum.data());
  }
  state.SetItemsProcessed(state.iterations() * Records);
  state.SetBytesProcessed(state.iterations() * Records * static_cast<std::int64_t>(host::SectorRecordSize));
}
BENCHMARK(BM_OwnerSumsOfSectors);

void BM_DecodeShip(benchmark::State& state) {
  const auto bytes = EncodedShips();
  int k = 0;
  for (auto _ : state) {
    host::ShipRecord s;
    host::DecodeShip(bytes.data() + static_cast<std::size_t>(k) * host::ShipRecordSize, s);
    benchmark::DoNotOptimize(s);
    k = (k + 1) % Records;
  }
}
BENCHMARK(BM_DecodeShip);

void BM_DecodeUser(benchmark::State& state) {
  std::vector<std::uint8_t> bytes(host::UserRecordSize);
  host::EncodeUser(SomeUser(), bytes.data());
  host::UserRecord u;
  for (auto _ : state) {
    host::DecodeUser(bytes.data(), u);
    benchmark::DoNotOptimize(u);
  }
}
BENCHMARK(BM_DecodeUser);

void BM_CountExploredSectors(benchmark::State& state) {
  const host::UserRecord u = SomeUser();
  for (auto _ : state) benchmark::DoNotOptimize(scoring::CountExploredSectors(u, 65535));
}
BENCHMARK(BM_CountExploredSectors);

void BM_OwnTerms(benchmark::State& state) {
  const host::UserRecord u = SomeUser();
  scoring::UserWeights w;
  w.sectorsExplored = 1;
  w.experience = 1;
  w.alignment = 1;
  w.bankBalance = 1;
  for (auto _ : state) benchmark::DoNotOptimize(scoring::OwnTerms(u, 65535, w));
}
BENCHMARK(BM_OwnTerms);

void BM_RankingLine(benchmark::State& state) {
  const auto form = static_cast<bulletins::Form>(state.range(0));
  const host::UserRecord u = SomeUser();
  host::ShipRecord ship;
  ship.active = 1;
  ship.shipType = 7;
  int counter = 1;
  std::string out;  // appended to as the run appends to a bulletin's buffer
  for (auto _ : state) {
    out.clear();
    bulletins::AppendRankingLine(out, form, scoring::RankingMode::byCalc, counter, u, ship, 123456789);
    benchmark::DoNotOptimize(out.data());
    counter = counter % 500 + 1;
  }
}
BENCHMARK(BM_RankingLine)
    ->Arg(static_cast<int>(bulletins::Form::Ascii))
    ->Arg(static_cast<int>(bulletins::Form::Ansi))
    ->Arg(static_cast<int>(bulletins::Form::PcBoard));

const std::string LogLine = "~c Zed Starfall 17 ~Bdestroyed~c the ship of ~EKira Hale 4~c in sector ~F31337   ";

void BM_MarkupToAnsi(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(bulletins::TranslateMarkup(LogLine, bulletins::Form::Ansi));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(LogLine.size()));
}
BENCHMARK(BM_MarkupToAnsi);

// One log line in three forms, as the journals take it.
void BM_MarkupForms(benchmark::State& state) {
  std::string plain, ansi, atCode;
  bulletins::MarkupLine prepared;
  for (auto _ : state) {
    plain.clear();
    ansi.clear();
    atCode.clear();
    bulletins::PrepareMarkup(LogLine, prepared);
    bulletins::AppendMarkup(plain, prepared, bulletins::Form::Ascii);
    bulletins::AppendMarkup(ansi, prepared, bulletins::Form::Ansi);
    bulletins::AppendMarkup(atCode, prepared, bulletins::Form::PcBoard);
    benchmark::DoNotOptimize(atCode.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(LogLine.size()));
}
BENCHMARK(BM_MarkupForms);

// Log lines as the journals take them: each cut once, then written into
// the buffers of three forms.
void BM_JournalLines(benchmark::State& state) {
  std::mt19937 rng(4);
  const char* names[] = {"Zed Starfall", "Kira Hale", "Quill Vance the Magnificent", "Nyx Novak", "Brak Voidrunner"};
  std::vector<std::string> lines;
  for (int k = 0; k < 1024; ++k) {
    const std::string a = names[rng() % 5] + (" " + std::to_string(rng() % 60000));
    const std::string b = names[rng() % 5] + (" " + std::to_string(rng() % 60000));
    switch (rng() % 4) {
      case 0:
        lines.push_back("~c" + a + " ~Bdestroyed~c the ship of ~E" + b + "~c in sector ~F" +
                        std::to_string(rng() % 65535));
        break;
      case 1: lines.push_back("~H" + a + " ~qwas blown up~h by ~b" + b + "~h's fighters"); break;
      case 2:
        lines.push_back("~Z~B ALERT ~c" + a + " hit a mine field in sector ~F" + std::to_string(rng() % 65535));
        break;
      default: lines.push_back("   ~h" + a + " went bankrupt"); break;
    }
  }
  const bulletins::Form forms[] = {bulletins::Form::Ascii, bulletins::Form::Ansi, bulletins::Form::PcBoard};
  bulletins::MarkupWriter writers[3];
  for (int f = 0; f < 3; ++f) writers[f] = bulletins::MarkupWriterOf(forms[f], "\r\n");
  std::vector<char> buffers[3];
  for (auto& b : buffers) b.resize(1 << 20);
  bulletins::GameLine prepared;
  std::int64_t bytes = 0;
  for (auto _ : state) {
    char* w[3] = {buffers[0].data(), buffers[1].data(), buffers[2].data()};
    for (const std::string& line : lines) {
      bulletins::PrepareGameLine(line, prepared);
      for (int f = 0; f < state.range(0); ++f) w[f] = bulletins::WriteGameLine(w[f], prepared, writers[f]);
      bytes += static_cast<std::int64_t>(line.size());
    }
    benchmark::DoNotOptimize(w[2]);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lines.size()));
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_JournalLines)->Arg(0)->Arg(1)->Arg(2)->Arg(3);

}  // namespace
