// Writes the accuracy page, its plots and the checked-ranges table under the
// directory named on the command line (the repository root for ./dev
// accuracy), each at its path inside the repository.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "accuracy/page.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <repository root or scratch directory>\n", argv[0]);
    return 2;
  }
  try {
    for (const auto& file : humidgas::accuracy::BuildPage()) {
      const std::filesystem::path path = std::filesystem::path(argv[1]) / file.name;
      std::filesystem::create_directories(path.parent_path());
      std::ofstream out(path, std::ios::binary);
      out << file.text;
      if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
        return 1;
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "accuracy: %s\n", e.what());
    return 1;
  }
  return 0;
}
