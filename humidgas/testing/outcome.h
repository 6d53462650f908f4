#ifndef HUMIDGAS_TESTING_OUTCOME_H_
#define HUMIDGAS_TESTING_OUTCOME_H_

#include <string>

namespace humidgas::testing {

/// What a run of the calculator, or of one of its commands in this
/// process, gave: its exit status and what it wrote.
struct Outcome {
  int status = -1;  ///< exit status, or -1 when the program did not exit normally
  std::string out, err;
  bool found = true;  ///< false when the program could not be started
  int signal = 0;     ///< the signal that ended it, when one did
};

}  // namespace humidgas::testing

#endif  // HUMIDGAS_TESTING_OUTCOME_H_
