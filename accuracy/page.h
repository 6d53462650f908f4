#ifndef HUMIDGAS_ACCURACY_PAGE_H_
#define HUMIDGAS_ACCURACY_PAGE_H_

#include <string>
#include <vector>

namespace humidgas::accuracy {

struct OutputFile {
  std::string name;  ///< path inside the repository: "docs/accuracy.md"
  std::string text;
};

/// The accuracy page (docs/accuracy.md), its plots and the checked-ranges
/// table (humidgas/api/checked_ranges.inc), the same on every run.
std::vector<OutputFile> BuildPage();

}  // namespace humidgas::accuracy

#endif  // HUMIDGAS_ACCURACY_PAGE_H_
