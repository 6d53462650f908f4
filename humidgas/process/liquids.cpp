#include "humidgas/process/liquids.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace humidgas {
namespace {

// The organic liquids: molar heat capacity Cp of the liquid at 298.15 K,
// J/(mol K), from the CRC Handbook of Chemistry and Physics, 97th ed. (2016),
// "Standard Thermodynamic Properties of Chemical Substances", divided by the
// molar mass, g/mol, from the IUPAC standard atomic weights.
constexpr double PerKg(double cp_J_per_mol_K, double molar_mass_g_per_mol) {
  return 1000 * cp_J_per_mol_K / molar_mass_g_per_mol;
}

constexpr const char* kCrc = "CRC Handbook of Chemistry and Physics, 97th ed., Cp(l) at 298.15 K";

const std::vector<LiquidHeat> kLiquids = {
    // 4.186 kJ/(kg K): liquid water at 15 °C to four figures (the 15 °C
    // calorie is 4.1855 J), CRC Handbook, "Properties of Water in the Range 0-100 °C".
    {"water", 4186, "CRC Handbook of Chemistry and Physics, liquid water at 15 °C"},
    {"steam", 4186, "CRC Handbook of Chemistry and Physics, liquid water at 15 °C"},
    {"ethyl-acetate", PerKg(170.7, 88.105), kCrc},
    {"dimethylformamide", PerKg(146.05, 73.094), kCrc},
    {"methyl-acetate", PerKg(141.9, 74.078), kCrc},
    {"methanol", PerKg(81.1, 32.042), kCrc},
    {"ethanol", PerKg(112.3, 46.068), kCrc},
    {"acetone", PerKg(126.3, 58.079), kCrc},
    {"perchloroethylene", PerKg(143.4, 165.83), kCrc},
    {"dichloromethane", PerKg(101.2, 84.932), kCrc},
    // o-xylene, the isomer whose limit the substance table also takes.
    {"xylene", PerKg(186.1, 106.165), "CRC Handbook of Chemistry and Physics, 97th ed., "
                                      "Cp(l) of o-xylene at 298.15 K"},
    {"trichloroethylene", PerKg(124.4, 131.388), kCrc},
    {"decalin", PerKg(232.0, 138.250), "CRC Handbook of Chemistry and Physics, 97th ed., "
                                       "Cp(l) of cis-decahydronaphthalene at 298.15 K"},
    // Pentane's own liquid, although its vapour data are decalin's.
    {"pentane", PerKg(167.2, 72.149), kCrc},
    {"heptane", PerKg(224.7, 100.202), kCrc},
    {"toluene", PerKg(157.3, 92.138), kCrc},
    {"isopropanol", PerKg(156.5, 60.095), kCrc},
};

}  // namespace

const std::vector<LiquidHeat>& LiquidHeats() { return kLiquids; }

const LiquidHeat& LiquidHeatOf(const Substance& vapour) {
  if (vapour.can_be_carried()) {
    for (const LiquidHeat& row : kLiquids) {
      if (std::strcmp(row.substance, vapour.name) == 0) return row;
    }
  }
  throw std::invalid_argument(std::string("no liquid specific heat for ") + vapour.name +
                              "; accepted: the vapours " + AcceptedNames(Role::kVapour));
}

}  // namespace humidgas
