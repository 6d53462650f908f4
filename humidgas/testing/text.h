#ifndef HUMIDGAS_TESTING_TEXT_H_
#define HUMIDGAS_TESTING_TEXT_H_

// Text helpers the tests share.

#include <sstream>
#include <string>
#include <vector>

namespace humidgas::testing {

/// The lines of `text`, without their line ends.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace humidgas::testing

#endif  // HUMIDGAS_TESTING_TEXT_H_
