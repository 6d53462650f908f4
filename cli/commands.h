#ifndef HUMIDGAS_CLI_COMMANDS_H_
#define HUMIDGAS_CLI_COMMANDS_H_

#include <array>
#include <istream>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "humidgas/render/report.h"
#include "cli/inputs.h"
#include "humidgas/api/gas.h"

namespace humidgas::cli {

/// One subcommand of the program. To add one, derive from Command and list
/// it in MakeCommands.
class Command {
 public:
  virtual ~Command() = default;
  virtual const char* name() const = 0;
  virtual const char* summary() const = 0;
  /// Declares the command's options on its own subcommand.
  virtual void Define(CLI::App& app) = 0;
  /// Runs the parsed command: reads `in` where it takes input, writes what it
  /// prints to `out` and what it reports on the way (progress) to `err`, and
  /// returns the exit status. By default it writes Text() once it is known.
  /// @throws InputError for a request it refuses.
  virtual int Run(std::istream& in, std::ostream& out, std::ostream& err) {
    static_cast<void>(in);
    static_cast<void>(err);
    out << Text();
    return 0;
  }
  /// What a command that prints once, at the end, prints.
  /// @throws InputError for a request it refuses.
  virtual std::string Text() { return {}; }
};

/// Output that cannot be written (a file of -o); the program says so in one
/// line and exits with 1.
class OutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Every command, the default (state) first.
std::vector<std::unique_ptr<Command>> MakeCommands();

/// The chart command (cli/chart_command.cpp), for MakeCommands.
std::unique_ptr<Command> MakeChartCommand();

/// The options a state-like command shares: --gas, --vapour, the numeric
/// inputs (kept as text, parsed by the command), --format, --units, --ip-datum,
/// --kj and --verbose.
struct StateOptions {
  std::string gas = "air";
  std::string vapour = "water";
  std::string format = "text";
  std::string units = "si";
  std::string ip_datum = "library";
  bool kj = false;
  bool verbose = false;  ///< name the answering class in text
  std::array<std::string, kInputCount> values;
  std::array<CLI::Option*, kInputCount> options{};

  /// --altitude as given, where the command takes it (state and table).
  std::string altitude;
  CLI::Option* altitude_option = nullptr;

  bool given(Input in) const { return options[static_cast<int>(in)]->count() > 0; }
  const std::string& text(Input in) const { return values[static_cast<int>(in)]; }
  bool given_altitude() const { return altitude_option != nullptr && altitude_option->count() > 0; }
};

/// Declares the options of StateOptions on `app`; `sweepable` says in the
/// help that a value may be start:stop:step.
void AddStateOptions(CLI::App& app, StateOptions& options, bool sweepable,
                     const char* formats = "text (default), json or csv");
/// Declares --gas and --vapour on `app`.
void AddSubstanceOptions(CLI::App& app, std::string& gas, std::string& vapour);
/// Declares --format on `app`, offering the formats `accepted` names.
void AddFormatOption(CLI::App& app, std::string& format,
                     const char* accepted = "text (default), json or csv");
/// Declares --verbose on `app`.
void AddVerboseOption(CLI::App& app, bool& verbose);
/// Where the help sends a reader for the ranges of the correlations.
std::string RangesPointer();
/// Declares --units on `app`.
void AddUnitsOption(CLI::App& app, std::string& units);
/// Declares --ip-datum on `app`.
void AddIpDatumOption(CLI::App& app, std::string& datum);

/// The gas of the carrier and vapour named.
/// @throws InputError for an unknown name or a pair that cannot be.
humidgas::Gas MakeGas(const std::string& carrier, const std::string& vapour);

/// Writes `text` to the file `path`. A regular file (or a new one) is
/// replaced only once the whole text is written, so that a full disk leaves
/// the old file as it was; a device or pipe is written directly.
/// @throws OutputError naming the file and the system's reason.
void WriteFile(const std::string& path, const std::string& text);

/// The humidity inputs of a state or table: `given` with -t (`with_t`) at
/// most one, without it at most two (then t is found from them); --rh when
/// none is given.
/// @throws InputError for more.
std::vector<Input> CheckHumidities(std::vector<Input> given, bool with_t);

/// The total pressure, in the units of `u`, of the standard atmosphere at the
/// altitude `text` (m, ft in IP), for --altitude.
/// @throws InputError when -p is given too (`p_given`), for what is no
/// number, or for an altitude outside the standard atmosphere's formula.
double PressureAtAltitude(const std::string& text, bool p_given, Units u);
/// Declares --altitude on `app`, into `o`.
void AddAltitudeOption(CLI::App& app, StateOptions& o);
/// The total pressure, in `u`, of the altitude `o` holds, if one was given.
/// @throws InputError as PressureAtAltitude does.
std::optional<double> AltitudePressure(const StateOptions& o, Units u);

/// The humidity input given, or --rh when none is.
/// @throws InputError when more than one is.
Input ChosenHumidity(const StateOptions& options);

}  // namespace humidgas::cli

#endif  // HUMIDGAS_CLI_COMMANDS_H_
