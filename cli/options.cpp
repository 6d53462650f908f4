#include "cli/options.h"

#include <fmt/format.h>

#include "humidgas/request/asked.h"

namespace humidgas::cli {

using request::Key;
using request::OptionOf;

std::string Names(Key key) {
  const request::Option& o = OptionOf(key);
  std::string names = o.option;
  if (*o.long_option != '\0') names += std::string(",") + o.long_option;
  return names;
}

CLI::Option* AddText(CLI::App& app, Key key, std::string& into, const char* type,
                     const std::string& help) {
  return app.add_option(Names(key), into, help)->type_name(type);
}

request::Asked AskedOf(const StateOptions& o) {
  request::Asked asked;
  asked.Add(Key::kGas, o.gas);
  asked.Add(Key::kVapour, o.vapour);
  for (int i = 0; i < request::kInputKeyCount; ++i) {
    const auto in = static_cast<Key>(i);
    if (o.options[i] != nullptr && o.given(in)) asked.Add(in, o.text(in));
  }
  if (o.given_altitude()) asked.Add(Key::kAltitude, o.altitude);
  asked.Add(Key::kFormat, o.format);
  asked.Add(Key::kUnits, o.units);
  asked.Add(Key::kIpDatum, o.ip_datum);
  if (o.kj) asked.On(Key::kKj);
  if (o.verbose) asked.On(Key::kVerbose);
  return asked;
}

void AddFormatOption(CLI::App& app, std::string& format, const char* accepted) {
  AddText(app, Key::kFormat, format, "FORMAT", std::string(OptionOf(Key::kFormat).help) + accepted);
}

void AddVerboseOption(CLI::App& app, bool& verbose) {
  app.add_flag(Names(Key::kVerbose), verbose, OptionOf(Key::kVerbose).help);
}

std::string RangesPointer() {
  return "The ranges of the correlations, where each formula is used and where it was checked: "
         "humidgas ranges (--format json for a program).";
}

void AddUnitsOption(CLI::App& app, std::string& units) {
  AddText(app, Key::kUnits, units, "SYSTEM", OptionOf(Key::kUnits).help);
}

void AddIpDatumOption(CLI::App& app, std::string& datum) {
  AddText(app, Key::kIpDatum, datum, "DATUM", OptionOf(Key::kIpDatum).help);
}

void AddSubstanceOptions(CLI::App& app, std::string& gas, std::string& vapour) {
  AddText(app, Key::kGas, gas, "NAME", request::HelpOf(Key::kGas));
  AddText(app, Key::kVapour, vapour, "NAME", request::HelpOf(Key::kVapour));
}

void AddStateOptions(CLI::App& app, StateOptions& options, bool sweepable, const char* formats) {
  AddSubstanceOptions(app, options.gas, options.vapour);
  for (int i = 0; i < request::kInputKeyCount; ++i) {
    const auto key = static_cast<Key>(i);
    std::string help = request::HelpOf(key);
    if (sweepable) help += "; a number or start:stop:step";
    options.options[i] =
        AddText(app, key, options.values[i], sweepable ? "NUMBER|SWEEP" : "NUMBER", help);
  }
  AddFormatOption(app, options.format, formats);
  AddUnitsOption(app, options.units);
  AddIpDatumOption(app, options.ip_datum);
  app.add_flag(Names(Key::kKj), options.kj, OptionOf(Key::kKj).help);
  AddVerboseOption(app, options.verbose);
  app.footer(fmt::format(
      "At most one humidity input ({}) is accepted with -t. Names are case-insensitive; a "
      "mixture code names the same substance.\n{}\n",
      render::HumidityOptions(), RangesPointer()));
}

void AddAltitudeOption(CLI::App& app, StateOptions& o) {
  o.altitude_option = AddText(app, Key::kAltitude, o.altitude, "NUMBER",
                              OptionOf(Key::kAltitude).help);
}

}  // namespace humidgas::cli
