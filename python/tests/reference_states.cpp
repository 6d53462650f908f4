// The states the Python tests compare the module with, from the library
// itself: one line in per state, "carrier vapour t p input value"; one line out,
// per quantity in order "<hex float>/<status code>" (the value "-" where the
// status is not ok), then the state's note bits.
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "humidgas/api/gas.h"

int main() {
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream in(line);
    std::string carrier, vapour, input;
    double t = 0, p = 0, value = 0;
    if (!(in >> carrier >> vapour >> t >> p >> input >> value)) {
      std::cerr << "give: carrier vapour t p input value\n";
      return 2;
    }
    const humidgas::Gas gas(carrier, vapour);
    const humidgas::State s = gas.At(t, *humidgas::FindInput(input), value, p);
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
