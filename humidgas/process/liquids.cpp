#include "humidgas/process/liquids.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace humidgas {

const std::vector<LiquidHeat>& LiquidHeats() {
  static const std::vector<LiquidHeat> kLiquids = [] {
    std::vector<LiquidHeat> liquids;
    for (const Substance& s : Substances()) {
      if (s.can_be_carried())
        liquids.push_back({s.name, s.liquid_specific_heat_J_per_kg_K, s.liquid_source});
    }
    return liquids;
  }();
  return kLiquids;
}

const LiquidHeat& LiquidHeatOf(const Substance& vapour) {
  if (vapour.can_be_carried()) {
    for (const LiquidHeat& row : LiquidHeats()) {
      if (std::strcmp(row.substance, vapour.name) == 0) return row;
    }
  }
  throw std::invalid_argument(std::string("no liquid specific heat for ") + vapour.name +
                              "; accepted: the vapours " + AcceptedNames(Role::kVapour));
}

}  // namespace humidgas
