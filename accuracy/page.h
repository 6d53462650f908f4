#ifndef HUMIDGAS_ACCURACY_PAGE_H_
#define HUMIDGAS_ACCURACY_PAGE_H_

#include <string>
#include <vector>

namespace humidgas::accuracy {

struct OutputFile {
  std::string name;  ///< file name inside docs/
  std::string text;
};

/// The accuracy page (accuracy.md) and its plots, the same on every run.
std::vector<OutputFile> BuildPage();

}  // namespace humidgas::accuracy

#endif  // HUMIDGAS_ACCURACY_PAGE_H_
