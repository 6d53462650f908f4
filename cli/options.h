#ifndef HUMIDGAS_CLI_OPTIONS_H_
#define HUMIDGAS_CLI_OPTIONS_H_

#include <array>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "humidgas/api/gas.h"
#include "humidgas/render/inputs.h"
#include "humidgas/render/units.h"
#include "humidgas/request/asked.h"
#include "humidgas/request/options.h"

namespace humidgas::cli {

/// The options a state-like command shares: --gas, --vapour, the numeric
/// inputs (kept as text, read by the request layer), --format, --units,
/// --ip-datum, --kj and --verbose, each declared from its row of the option
/// table.
struct StateOptions {
  std::string gas = "air";
  std::string vapour = "water";
  std::string format = "text";
  std::string units = "si";
  std::string ip_datum = "library";
  bool kj = false;
  bool verbose = false;  ///< name the answering class in text
  std::array<std::string, request::kInputKeyCount> values;  ///< by input key
  std::array<CLI::Option*, request::kInputKeyCount> options{};

  /// --altitude as given, where the command takes it (state and table).
  std::string altitude;
  CLI::Option* altitude_option = nullptr;

  bool given(request::Key in) const { return options[static_cast<int>(in)]->count() > 0; }
  const std::string& text(request::Key in) const { return values[static_cast<int>(in)]; }
  bool given_altitude() const { return altitude_option != nullptr && altitude_option->count() > 0; }
};

/// What `o` holds, as the request layer reads it: the inputs and --altitude
/// given, and the other options with their values.
request::Asked AskedOf(const StateOptions& o);

/// The calculator's spellings of `key` for CLI11: "-t,--temperature".
std::string Names(request::Key key);
/// Declares the option of `key` on `app`, its text into `into`.
CLI::Option* AddText(CLI::App& app, request::Key key, std::string& into, const char* type,
                     const std::string& help);

/// Declares the options of StateOptions on `app`; `sweepable` says in the
/// help that a value may be start:stop:step.
void AddStateOptions(CLI::App& app, StateOptions& options, bool sweepable,
                     const char* formats = "text (default), json or csv");
/// Declares --altitude on `app`, into `o`.
void AddAltitudeOption(CLI::App& app, StateOptions& o);
/// Declares --gas and --vapour on `app`.
void AddSubstanceOptions(CLI::App& app, std::string& gas, std::string& vapour);
/// Declares --format on `app`, offering the formats `accepted` names.
void AddFormatOption(CLI::App& app, std::string& format,
                     const char* accepted = "text (default), json or csv");
/// Declares --verbose on `app`.
void AddVerboseOption(CLI::App& app, bool& verbose);
/// Declares --units on `app`.
void AddUnitsOption(CLI::App& app, std::string& units);
/// Declares --ip-datum on `app`.
void AddIpDatumOption(CLI::App& app, std::string& datum);
/// Where the help sends a reader for the ranges of the correlations.
std::string RangesPointer();

}  // namespace humidgas::cli

#endif  // HUMIDGAS_CLI_OPTIONS_H_
