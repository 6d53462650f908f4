// The states the Python tests compare the module with, from the library
// itself: one line in per state, "carrier vapour t p input value"; one line out,
// per quantity in order "<hex float>/<status code>" (the value "-" where the
// status is not ok), then the state's note bits.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "humidgas/api/gas.h"

int main() {
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream in(line);
    std::string carrier, vapour, t, p, input, value;
    if (!(in >> carrier >> vapour >> t >> p >> input >> value)) {
      std::cerr << "give: carrier vapour t p input value\n";
      return 2;
    }
    const humidgas::Gas gas(carrier, vapour);
    // strtod, unlike a stream, reads "nan" and "inf" as Python writes them.
    const humidgas::State s =
        gas.At(std::strtod(t.c_str(), nullptr), *humidgas::FindInput(input),
               std::strtod(value.c_str(), nullptr), std::strtod(p.c_str(), nullptr));
    for (const humidgas::Value& v : s.values) {
      if (v.ok())
        std::printf("%a/%d ", v.value, static_cast<int>(v.status));
      else
        std::printf("-/%d ", static_cast<int>(v.status));
    }
    std::printf("%u\n", static_cast<unsigned>(s.notes.bits()));
  }
  return 0;
}
