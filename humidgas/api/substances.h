#ifndef HUMIDGAS_API_SUBSTANCES_H_
#define HUMIDGAS_API_SUBSTANCES_H_

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "humidgas/api/status.h"
#include "humidgas/core/gas.h"
#include "humidgas/module/export.h"

namespace humidgas {

/// Whether a substance can carry a vapour, be carried, or both.
enum class Role : std::uint8_t { kCarrier, kVapour, kBoth };

/// Of a carrier: whether a flammable vapour in it can burn as it is.
enum class Atmosphere : std::uint8_t {
  kAir,    ///< holds oxygen
  kInert,  ///< no oxygen (nitrogen, argon): nothing burns until air gets in
  kFuel,   ///< itself a fuel (hydrogen, methane)
  kNone,   ///< not a carrier
};

/// One row of the substance table.
struct Substance {
  const char* name;     ///< canonical name, lower case ("ethyl-acetate")
  const char* aliases;  ///< further accepted names, space separated, or ""
  Role role;
  /// Water: the vapour every carrier class carries by itself. It has no code
  /// and no description number; its vapour data are steam's (CVapore).
  bool carriers_own_vapour;
  int code;                ///< component code of a mixture; 0 when it has none
  int description_number;  ///< m_IDDescr of the class; 0 for water
  /// The class that models it ("CAcetone"). For water, "CVapore": the class
  /// of its vapour data, while the carrier's own class answers its states.
  const char* class_name;
  /// Water or steam: a vapour of water, whose liquid is water and whose
  /// curves are water's (the table's Steam rows).
  bool water;
  Atmosphere atmosphere;
  /// Lower explosive limit in air, vol %: ok, kNotFlammable,
  /// kNotInSafetySource, or kNotAvailable for a carrier.
  Value lower_explosive_limit_vol_percent;
  /// The safety source's entry the limit comes from ("Methyl alcohol"), or "".
  const char* lel_entry;
  /// Upper explosive limit in air, vol %, from the same entry: its status
  /// that of the lower limit where that has none.
  Value upper_explosive_limit_vol_percent;
  /// A known limit of the class's data (pentane, decalin), if any.
  std::optional<Note> data_note;
  /// Of a vapour, the specific heat of its liquid near room temperature,
  /// J/(kg K), with which condensate carries its enthalpy; 0 for a carrier.
  double liquid_specific_heat_J_per_kg_K;
  /// Where that specific heat comes from; nullptr for a carrier.
  const char* liquid_source;
  /// Of a carrier, the oxygen in the dry gas, vol %: dry air's (the value
  /// and its source in substances.cpp), 0 for the others.
  double oxygen_volume_percent;
  /// A fresh object of the class.
  std::unique_ptr<CGas> (*make)();

  bool can_carry() const { return role != Role::kVapour; }
  bool can_be_carried() const { return role != Role::kCarrier; }
};

/// The published source of every lower explosive limit in the table.
HUMIDGAS_API const char* LelSource();

/// Every substance: the five carriers, then water, steam and the fifteen
/// solvents in code order.
HUMIDGAS_API const std::vector<Substance>& Substances();

/// The substance that can play `role` (kCarrier: can carry; kVapour: can be
/// carried) named `text` (any case; spaces, '-' and '_' ignored; aliases
/// accepted) or given by its component code as digits; nullptr when none.
HUMIDGAS_API const Substance* FindSubstance(std::string_view text, Role role);

/// "air (1), nitrogen (2), ..." of every substance that can play `role`, for
/// help texts and error messages.
HUMIDGAS_API std::string AcceptedNames(Role role);

}  // namespace humidgas

#endif  // HUMIDGAS_API_SUBSTANCES_H_
