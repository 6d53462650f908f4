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

namespace {

// Sources of the phase limits: the critical constants as published, in K and
// MPa; melting points in °C.
constexpr const char* kIapws =
    "IAPWS-IF97 (critical point 647.096 K, 22.064 MPa); ice melts at 0 °C at 1 atm";
constexpr const char* kCrc =
    "CRC Handbook of Chemistry and Physics: \"Critical constants\" (Tc, Pc) and "
    "\"Physical constants of organic compounds\" (melting point)";
constexpr const char* kCrcOrthoXylene =
    "CRC Handbook of Chemistry and Physics, o-xylene (as its liquid's specific heat): "
    "\"Critical constants\" and \"Physical constants of organic compounds\"";
constexpr const char* kCrcCisDecalin =
    "CRC Handbook of Chemistry and Physics, cis-decahydronaphthalene (whose pressure curve "
    "the vapour's is): \"Critical constants\" and \"Physical constants of organic compounds\"";

constexpr PhaseLimits Row(const char* name, double tc_K, double pc_MPa, double melting_C,
                          const char* source) {
  return {name, tc_K - 273.15, 10 * pc_MPa, melting_C, source};
}

// One row per vapour of the substance table, by canonical name.
constexpr PhaseLimits kPhaseLimits[] = {
    Row("water", 647.096, 22.064, 0, kIapws),
    Row("steam", 647.096, 22.064, 0, kIapws),
    Row("ethyl-acetate", 523.3, 3.88, -83.8, kCrc),
    Row("dimethylformamide", 649.6, 4.42, -60.48, kCrc),
    Row("methyl-acetate", 506.55, 4.75, -98.25, kCrc),
    Row("methanol", 512.5, 8.084, -97.53, kCrc),
    Row("ethanol", 514.0, 6.137, -114.14, kCrc),
    Row("acetone", 508.1, 4.700, -94.7, kCrc),
    Row("perchloroethylene", 620.2, 4.76, -22.3, kCrc),
    Row("dichloromethane", 510, 6.10, -97.2, kCrc),
    Row("xylene", 630.3, 3.732, -25.2, kCrcOrthoXylene),
    Row("trichloroethylene", 571, 4.91, -84.7, kCrc),
    Row("decalin", 702.3, 3.20, -42.9, kCrcCisDecalin),
    Row("pentane", 469.7, 3.370, -129.67, kCrc),
    Row("heptane", 540.2, 2.740, -90.55, kCrc),
    Row("toluene", 591.75, 4.108, -94.95, kCrc),
    Row("isopropanol", 508.3, 4.765, -87.9, kCrc),
};

}  // namespace

const std::vector<PhaseLimits>& PhaseLimitsTable() {
  static const std::vector<PhaseLimits> kTable = [] {
    std::vector<PhaseLimits> rows;
    for (const Substance& s : Substances()) {
      if (!s.can_be_carried()) continue;
      for (const PhaseLimits& row : kPhaseLimits)
        if (std::strcmp(row.substance, s.name) == 0) rows.push_back(row);
    }
    return rows;
  }();
  return kTable;
}

const PhaseLimits& PhaseLimitsOf(const Substance& vapour) {
  if (vapour.can_be_carried()) {
    for (const PhaseLimits& row : PhaseLimitsTable())
      if (std::strcmp(row.substance, vapour.name) == 0) return row;
  }
  throw std::invalid_argument(std::string("no critical point or melting point for ") +
                              vapour.name + "; accepted: the vapours " +
                              AcceptedNames(Role::kVapour));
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
