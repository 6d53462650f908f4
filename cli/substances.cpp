#include "cli/substances.h"

#include <cctype>
#include <string>

#include "cli/inputs.h"
#include "humidgas/humidgas.h"

namespace humidgas::cli {
namespace {

template <class T>
std::unique_ptr<CGas> Make() {
  return std::make_unique<T>();
}

// Amounts by weight of the mixture's two components. The property rules use
// only the carrier and vapour objects, never the amounts.
constexpr double kCarrierAmount = 1.0;
constexpr double kVapourAmount = 0.01;

std::string Normalise(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == ' ' || c == '-' || c == '_') continue;
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

bool IsCode(std::string_view text) {
  if (text.empty() || text.size() > 6) return false;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

bool NameMatches(const Substance& s, const std::string& wanted) {
  if (Normalise(s.name) == wanted) return true;
  std::string_view aliases = s.aliases;
  while (!aliases.empty()) {
    const auto space = aliases.find(' ');
    if (Normalise(aliases.substr(0, space)) == wanted) return true;
    if (space == std::string_view::npos) break;
    aliases.remove_prefix(space + 1);
  }
  return false;
}

}  // namespace

const std::vector<Substance>& Substances() {
  static const std::vector<Substance> kAll = {
      {"air", "", Role::kCarrier, 1, "CGas", Make<CGas>, false},
      {"nitrogen", "n2", Role::kCarrier, 2, "CAzoto", Make<CAzoto>, false},
      {"argon", "ar", Role::kCarrier, 8, "CArgon", Make<CArgon>, false},
      {"hydrogen", "h2", Role::kCarrier, 0, "CIdrogeno", Make<CIdrogeno>, false},
      {"methane", "ch4", Role::kCarrier, 0, "CMetano", Make<CMetano>, false},
      {"water", "h2o", Role::kVapour, 0, "", Make<CVapore>, true},
      {"steam", "", Role::kVapour, 106, "CVapore", Make<CVapore>, false},
      {"ethyl-acetate", "", Role::kVapour, 100, "CEtilAcetato", Make<CEtilAcetato>, false},
      {"dimethylformamide", "dmf", Role::kVapour, 101, "CDMF", Make<CDMF>, false},
      {"methyl-acetate", "", Role::kVapour, 102, "CMetilAcetato", Make<CMetilAcetato>, false},
      {"methanol", "", Role::kVapour, 103, "CMetanolo", Make<CMetanolo>, false},
      {"ethanol", "", Role::kVapour, 104, "CEtanolo", Make<CEtanolo>, false},
      {"acetone", "", Role::kVapour, 105, "CAcetone", Make<CAcetone>, false},
      {"perchloroethylene", "", Role::kVapour, 107, "CPercloroEtilene", Make<CPercloroEtilene>,
       false},
      {"dichloromethane", "", Role::kVapour, 108, "CDicloroMetano", Make<CDicloroMetano>, false},
      {"xylene", "dimethylbenzene", Role::kVapour, 109, "CDimetilBenzene", Make<CDimetilBenzene>,
       false},
      {"trichloroethylene", "", Role::kVapour, 110, "CTricloroetilene", Make<CTricloroetilene>,
       false},
      {"decalin", "", Role::kVapour, 111, "CDecalin", Make<CDecalin>, false},
      {"pentane", "", Role::kVapour, 112, "CPentano", Make<CPentano>, false},
      {"heptane", "", Role::kVapour, 113, "CEptano", Make<CEptano>, false},
      {"toluene", "", Role::kVapour, 114, "CToluene", Make<CToluene>, false},
      {"isopropanol", "ipa", Role::kVapour, 115, "CIsoPropanolo", Make<CIsoPropanolo>, false},
  };
  return kAll;
}

const Substance* FindSubstance(std::string_view text, Role role) {
  if (IsCode(text)) {
    const int code = std::stoi(std::string(text));
    for (const Substance& s : Substances())
      if (s.role == role && s.code != 0 && s.code == code) return &s;
    return nullptr;
  }
  const std::string wanted = Normalise(text);
  if (wanted.empty()) return nullptr;
  for (const Substance& s : Substances())
    if (s.role == role && NameMatches(s, wanted)) return &s;
  return nullptr;
}

std::string AcceptedNames(Role role) {
  std::string out;
  for (const Substance& s : Substances()) {
    if (s.role != role) continue;
    if (!out.empty()) out += ", ";
    out += s.name;
    if (s.code != 0) out += " (" + std::to_string(s.code) + ")";
  }
  return out;
}

std::unique_ptr<CGas> MakeComponent(const Substance& gas, const Substance& vapour) {
  if (vapour.carriers_own_vapour) return gas.make();
  if (gas.code == 0) {
    std::string mixable;
    for (const Substance& s : Substances())
      if (s.role == Role::kCarrier && s.code != 0)
        mixable += (mixable.empty() ? "" : ", ") + std::string(s.name);
    throw InputError(std::string(gas.name) + " carries water only, not " + vapour.name +
                     "; use --vapour water, or a carrier that can carry " + vapour.name + ": " +
                     mixable);
  }
  auto mixture = std::make_unique<CMiscela>();
  mixture->AddComponent(gas.code, kCarrierAmount);
  mixture->AddComponent(vapour.code, kVapourAmount);
  return mixture;
}

std::string ComponentDescription(const Substance& gas, const Substance& vapour) {
  if (vapour.carriers_own_vapour) return gas.class_name;
  return "CMiscela of codes " + std::to_string(gas.code) + " and " + std::to_string(vapour.code);
}

}  // namespace humidgas::cli
