#ifndef HUMIDGAS_PROCESS_TARGETS_H_
#define HUMIDGAS_PROCESS_TARGETS_H_

// The step targets of targets.def as a table, for the record and the reports.

#include <string_view>

#include "humidgas/api/unit_type.h"

namespace humidgas {

enum class StepTargetId : unsigned char {
#define HUMIDGAS_STEP_TARGET(id, ...) k##id,
#include "humidgas/process/targets.def"
};

struct StepTargetInfo {
  StepTargetId id;
  const char* name;        ///< "x": StepTarget::name
  const char* label;       ///< "absolute humidity"
  const char* unit;        ///< in SI, as a report writes it: "g/kg"
  const char* key_suffix;  ///< "_g_per_kg"
  UnitType unit_type;
  bool at_least;  ///< a searched outlet meets it at least (else at most)
};

inline constexpr StepTargetInfo kStepTargets[] = {
#define HUMIDGAS_STEP_TARGET(id, name, label, unit, suffix, type, side) \
  {StepTargetId::k##id, name, label, unit, suffix, UnitType::k##type,  \
   std::string_view(#side) == "AtLeast"},
#include "humidgas/process/targets.def"
};

/// The row of the target named `name` (StepTarget::name), or nullptr.
inline const StepTargetInfo* FindStepTarget(std::string_view name) {
  for (const StepTargetInfo& t : kStepTargets)
    if (name == t.name) return &t;
  return nullptr;
}

}  // namespace humidgas

#endif  // HUMIDGAS_PROCESS_TARGETS_H_
