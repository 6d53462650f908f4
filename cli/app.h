#ifndef HUMIDGAS_CLI_APP_H_
#define HUMIDGAS_CLI_APP_H_

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace humidgas::cli {

/// Runs the calculator on `args` (args[0] is the program's name): writes
/// what the command prints to `out`, or one line naming the problem and what
/// is accepted to `err`. Returns the exit status: 0; 2 for a request it
/// refuses; 1 when the output cannot be written. Without a command, or when
/// the first argument is an option other than --help or --version, the
/// command is state.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
/// The same, the command reading `in` where it reads input (batch without a
/// file) instead of the standard input.
int Run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
        std::ostream& err);

}  // namespace humidgas::cli

#endif  // HUMIDGAS_CLI_APP_H_
