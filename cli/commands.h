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
#include "humidgas/render/inputs.h"
#include "cli/options.h"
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
  /// Whether the top-level help lists the command among the others (batch
  /// is described in its footer instead).
  virtual bool Listed() const { return true; }
  /// Reads `args`, the arguments after the command's name, into the options
  /// Define declared on `app`, for a command that reads them otherwise than
  /// every command does (batch takes a file, and an option's last value);
  /// false to have them read as every command's are.
  /// @throws InputError for arguments it refuses.
  virtual bool Parse(CLI::App& app, const std::vector<std::string>& args) {
    static_cast<void>(app);
    static_cast<void>(args);
    return false;
  }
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
/// The commands state, table, list, ranges and chart, for MakeCommands.
void AddStateCommands(std::vector<std::unique_ptr<Command>>& commands);

/// The chart command (cli/chart_command.cpp), for MakeCommands.
std::unique_ptr<Command> MakeChartCommand();

/// Writes `text` to the file `path`. A regular file (or a new one) is
/// replaced only once the whole text is written, so that a full disk leaves
/// the old file as it was; a device or pipe is written directly.
/// @throws OutputError naming the file and the system's reason.
void WriteFile(const std::string& path, const std::string& text);

}  // namespace humidgas::cli

#endif  // HUMIDGAS_CLI_COMMANDS_H_
