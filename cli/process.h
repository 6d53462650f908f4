#ifndef HUMIDGAS_CLI_PROCESS_H_
#define HUMIDGAS_CLI_PROCESS_H_

// The process commands: heat, cool, mix, saturate, compress, humidify.

#include <memory>
#include <vector>

#include "cli/commands.h"

namespace humidgas::cli {

/// The commands heat, cool, mix, saturate, compress and humidify, for MakeCommands.
void AddProcessCommands(std::vector<std::unique_ptr<Command>>& commands);

}  // namespace humidgas::cli

#endif  // HUMIDGAS_CLI_PROCESS_H_
