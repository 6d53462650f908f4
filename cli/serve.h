#ifndef HUMIDGAS_CLI_SERVE_H_
#define HUMIDGAS_CLI_SERVE_H_

#include <memory>

#include "cli/commands.h"

namespace humidgas::cli {

/// `humidgas serve`: the web server of serve/; in a program built without it,
/// the command says so.
std::unique_ptr<Command> MakeServeCommand();

}  // namespace humidgas::cli

#endif  // HUMIDGAS_CLI_SERVE_H_
