// humidgas_process_bench: the cost of one process step, the outlet state
// included, for the steps that search their outlet temperature (Mix,
// SaturateToRelativeHumidity, the steps to a target, the coil's leaving state
// and the humidifier), beside Cool to a given temperature. Google
// Benchmark's own options apply.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "humidgas/process/steps.h"

namespace {

using humidgas::Conditions;
using humidgas::Flow;
using humidgas::FlowUnit;
using humidgas::Gas;
using humidgas::Input;
using humidgas::Stream;

constexpr double kP = humidgas::kStandardPressure;

Stream At(const Gas& gas, double t, Input input, double value, double kg_per_h) {
  return Stream::At(gas, Conditions{t, kP, input, value}, Flow{kg_per_h, FlowUnit::kDryMassKgPerH});
}

struct MixCase {
  const char* name;
  const char* carrier;
  const char* vapour;
  std::vector<Conditions> streams;  // each at 1000 kg/h
};

// The colder stream the moister, fog, a heavy solvent load, four streams.
const MixCase kMixes[] = {
    {"air", "air", "water", {{15, kP, Input::kRh, 95}, {22, kP, Input::kRh, 30}}},
    {"air_fog", "air", "water", {{40, kP, Input::kRh, 95}, {0, kP, Input::kRh, 95}}},
    {"acetone", "nitrogen", "acetone", {{30, kP, Input::kX, 500}, {0, kP, Input::kRh, 10}}},
    {"air_4_streams", "air", "water",
     {{35, kP, Input::kRh, 40}, {20, kP, Input::kRh, 50}, {5, kP, Input::kRh, 90},
      {28, kP, Input::kX, 12}}},
};

struct SaturateCase {
  const char* name;
  const char* carrier;
  const char* vapour;
  Conditions inlet;
  double rh;
};

const SaturateCase kSaturations[] = {
    {"air", "air", "water", {30, kP, Input::kRh, 20}, 90},
    {"toluene", "nitrogen", "toluene", {80, kP, Input::kX, 5}, 80},
    {"acetone", "nitrogen", "acetone", {70, kP, Input::kX, 20}, 60},
};

void BM_Mix(benchmark::State& state, const MixCase& c) {
  const Gas gas(c.carrier, c.vapour);
  std::vector<Stream> streams;
  for (const Conditions& s : c.streams) streams.push_back(At(gas, s.t, s.input, s.value, 1000));
  for (auto _ : state) benchmark::DoNotOptimize(humidgas::Mix(streams).outlet.t());
}

void BM_SaturateToRelativeHumidity(benchmark::State& state, const SaturateCase& c) {
  const Gas gas(c.carrier, c.vapour);
  const Stream in = At(gas, c.inlet.t, c.inlet.input, c.inlet.value, 1000);
  for (auto _ : state)
    benchmark::DoNotOptimize(humidgas::SaturateToRelativeHumidity(in, c.rh).outlet.t());
}

// A condenser's targets, a coil and a humidifier, each by name.
struct SearchCase {
  const char* name;
  const char* carrier;
  const char* vapour;
  Conditions inlet;
  humidgas::StepResult (*step)(const Stream&);
};

const SearchCase kSearches[] = {
    {"Cool/toluene_to_-10C", "nitrogen", "toluene", {40, kP, Input::kX, 200},
     [](const Stream& s) { return humidgas::Cool(s, -10); }},
    {"CoolTo/toluene_recovery_95", "nitrogen", "toluene", {40, kP, Input::kX, 200},
     [](const Stream& s) { return humidgas::CoolTo(s, humidgas::CoolTarget::kRecoveryPercent, 95); }},
    {"CoolTo/toluene_20g_per_Nm3", "nitrogen", "toluene", {40, kP, Input::kX, 200},
     [](const Stream& s) {
       return humidgas::CoolTo(s, humidgas::CoolTarget::kMassConcentrationNormalDry, 20000);
     }},
    {"CoolToState/air_coil", "air", "water", {26, kP, Input::kRh, 50},
     [](const Stream& s) { return humidgas::CoolToState(s, 13, 90); }},
    {"HeatToRelativeHumidity/air", "air", "water", {10, kP, Input::kRh, 80},
     [](const Stream& s) { return humidgas::HeatToRelativeHumidity(s, 30); }},
    {"Humidify/air_steam", "air", "water", {22, kP, Input::kX, 2.05},
     [](const Stream& s) {
       return humidgas::HumidifyToRelativeHumidity(s, humidgas::Supply::Vapour(1), 40);
     }},
    {"Humidify/air_water", "air", "water", {22, kP, Input::kX, 2.05},
     [](const Stream& s) {
       return humidgas::HumidifyToRelativeHumidity(s, humidgas::Supply::Liquid(15), 40);
     }},
};

void BM_Search(benchmark::State& state, const SearchCase& c) {
  const Gas gas(c.carrier, c.vapour);
  const Stream in = At(gas, c.inlet.t, c.inlet.input, c.inlet.value, 1000);
  for (auto _ : state) benchmark::DoNotOptimize(c.step(in).outlet.t());
}

const bool kRegistered = [] {
  for (const SearchCase& c : kSearches) benchmark::RegisterBenchmark(c.name, BM_Search, c);
  for (const MixCase& c : kMixes)
    benchmark::RegisterBenchmark((std::string("Mix/") + c.name).c_str(), BM_Mix, c);
  for (const SaturateCase& c : kSaturations)
    benchmark::RegisterBenchmark((std::string("SaturateToRelativeHumidity/") + c.name).c_str(),
                                 BM_SaturateToRelativeHumidity, c);
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
