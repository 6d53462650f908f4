#ifndef HUMIDGAS_CLI_SUBSTANCES_H_
#define HUMIDGAS_CLI_SUBSTANCES_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "humidgas/core/gas.h"

namespace humidgas::cli {

enum class Role { kCarrier, kVapour };

/// One substance the calculator knows, with the library class behind it.
struct Substance {
  const char* name;     ///< canonical name, lower case ("ethyl-acetate")
  const char* aliases;  ///< further accepted names, space separated, or ""
  Role role;
  int code;                ///< component code of a mixture; 0 when it has none
  const char* class_name;  ///< the class that models it ("CAcetone"); "" for water
  /// A fresh object of that class. For water it is a CVapore: the vapour's own
  /// data (molecular weight, boiling point, latent heat) are those of steam.
  std::unique_ptr<CGas> (*make)();
  /// Water is the vapour every carrier class carries by itself: it has no
  /// code and no description number of its own.
  bool carriers_own_vapour;
};

/// Every substance: the five carriers, then water, steam and the fifteen
/// solvents in code order.
const std::vector<Substance>& Substances();

/// The substance of `role` named `text` (any case; spaces, '-' and '_' are
/// ignored) or given by its component code; nullptr when there is none.
const Substance* FindSubstance(std::string_view text, Role role);

/// "air (1), nitrogen (2), ..." for help texts and error messages.
std::string AcceptedNames(Role role);

/// The object that answers for `vapour` carried by `gas`: the carrier's own
/// class for water, otherwise a CMiscela of the two codes.
/// @throws InputError when the carrier has no code and so carries water only.
std::unique_ptr<CGas> MakeComponent(const Substance& gas, const Substance& vapour);

/// "CGas", or "CMiscela of codes 2 and 105".
std::string ComponentDescription(const Substance& gas, const Substance& vapour);

}  // namespace humidgas::cli

#endif  // HUMIDGAS_CLI_SUBSTANCES_H_
