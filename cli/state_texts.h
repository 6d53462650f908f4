#ifndef HUMIDGAS_CLI_STATE_TEXTS_H_
#define HUMIDGAS_CLI_STATE_TEXTS_H_

// Texts of a state's output that batch writes too, named by the library's
// humidity input, so that a unit working with humidgas::Input alone can share
// them with state and table.

#include <string>

#include "cli/units.h"
#include "humidgas/api/gas.h"
#include "humidgas/render/render.h"

namespace humidgas::cli {

/// The JSON and CSV keys of a state's inputs in SI, as `state --format json`
/// writes them: "t_C", "p_bar", and each humidity input's ("rh_percent").
const char* SiTemperatureKey();
const char* SiPressureKey();
const char* SiInputKey(humidgas::Input in);

using render::AnsweredAtSaturationText;

}  // namespace humidgas::cli

#endif  // HUMIDGAS_CLI_STATE_TEXTS_H_
