// Writes docs/accuracy.md and its plots into the directory named on the
// command line (the repository's docs/ for ./dev accuracy).
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>

#include "accuracy/page.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output directory>\n", argv[0]);
    return 2;
  }
  try {
    for (const auto& file : humidgas::accuracy::BuildPage()) {
      const std::string path = std::string(argv[1]) + "/" + file.name;
      std::ofstream out(path, std::ios::binary);
      out << file.text;
      if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "accuracy: %s\n", e.what());
    return 1;
  }
  return 0;
}
