// The humidgas calculator: see `humidgas --help`.
#include <iostream>
#include <string>
#include <vector>

#include "cli/app.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv, argv + argc);
  return humidgas::cli::Run(args, std::cout, std::cerr);
}
