#include "humidgas/api/substances.h"

#include <string>

#include "humidgas/core/internal/make.h"
#include "humidgas/internal/text.h"
#include "humidgas/humidgas.h"

namespace humidgas {
namespace {

using internal::Make;

// The table's LEL kinds.
constexpr Value LelListed(double vol_percent) { return Value::Of(vol_percent); }
constexpr Value LelNonFlammable(double) { return Value::None(Status::kNotFlammable); }
constexpr Value LelNotListed(double) { return Value::None(Status::kNotInSafetySource); }
constexpr Value LelCarrier(double) { return Value::None(Status::kNotAvailable); }

// Oxygen in the dry carrier, vol %, by atmosphere: dry air's from its mean
// composition (N2 78.084, O2 20.946, Ar 0.934 mol %) in P. Warneck,
// Chemistry of the Natural Atmosphere (Academic Press, 1988); an inert or
// fuel carrier holds none.
constexpr double kDryAirOxygenVolumePercent = 20.946;
constexpr double OxygenOf(Atmosphere a) {
  return a == Atmosphere::kAir ? kDryAirOxygenVolumePercent : 0;
}

// Which of the table's classes is water's: its Steam rows.
constexpr bool kWaterBase = false;
constexpr bool kWaterCarrierWithHumidity = false;
constexpr bool kWaterCarrier = false;
constexpr bool kWaterSteam = true;
constexpr bool kWaterSolvent = false;

// The table's data notes.
constexpr std::optional<Note> kNoteNone = std::nullopt;
constexpr std::optional<Note> kNotePentaneUsesDecalinData = Note::kPentaneUsesDecalinData;
constexpr std::optional<Note> kNoteDecalinLatentHeat = Note::kDecalinLatentHeat;

std::string Normalise(std::string_view text) {
  std::string out;
  for (char c : internal::Lower(text))
    if (c != ' ' && c != '-' && c != '_') out += c;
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

bool Plays(const Substance& s, Role role) {
  return role == Role::kCarrier  ? s.can_carry()
         : role == Role::kVapour ? s.can_be_carried()
                                 : s.role == Role::kBoth;
}

}  // namespace

const char* LelSource() {
  return "NIOSH Pocket Guide to Chemical Hazards, DHHS (NIOSH) Publication No. 2005-149 "
         "(third printing, 2007)";
}

// The sources of the liquids' specific heats in the table.
constexpr const char* kLiquidWater =
    "CRC Handbook of Chemistry and Physics, liquid water at 15 °C";
constexpr const char* kLiquidCrc = "CRC Handbook of Chemistry and Physics, Cp(l) at 298.15 K";
constexpr const char* kLiquidCrcOrthoXylene =
    "CRC Handbook of Chemistry and Physics, Cp(l) of o-xylene at 298.15 K";
constexpr const char* kLiquidCrcCisDecalin =
    "CRC Handbook of Chemistry and Physics, Cp(l) of cis-decahydronaphthalene at 298.15 K";

const std::vector<Substance>& Substances() {
  static const std::vector<Substance> kAll = {
#define HUMIDGAS_SUBSTANCE(C, exports, role, own, code, id, name, aliases, atmosphere, lel_kind,   \
                           lel, uel, lel_entry, note, liquid_cp, liquid_source)                    \
  {name,                                                                                           \
   aliases,                                                                                        \
   Role::k##role,                                                                                  \
   own,                                                                                            \
   code,                                                                                           \
   id,                                                                                             \
   #C,                                                                                             \
   kWater##exports,                                                                                \
   Atmosphere::k##atmosphere,                                                                      \
   Lel##lel_kind(lel),                                                                             \
   lel_entry,                                                                                      \
   Lel##lel_kind(uel),                                                                             \
   kNote##note,                                                                                    \
   liquid_cp,                                                                                      \
   liquid_source,                                                                                  \
   OxygenOf(Atmosphere::k##atmosphere),                                                            \
   &Make<C>},
#include "humidgas/data/substances.def"
#undef HUMIDGAS_SUBSTANCE
  };
  return kAll;
}

const Substance* FindSubstance(std::string_view text, Role role) {
  if (IsCode(text)) {
    const int code = std::stoi(std::string(text));
    for (const Substance& s : Substances())
      if (Plays(s, role) && s.code != 0 && s.code == code) return &s;
    return nullptr;
  }
  const std::string wanted = Normalise(text);
  if (wanted.empty()) return nullptr;
  for (const Substance& s : Substances())
    if (Plays(s, role) && NameMatches(s, wanted)) return &s;
  return nullptr;
}

std::string AcceptedNames(Role role) {
  std::string out;
  for (const Substance& s : Substances()) {
    if (!Plays(s, role)) continue;
    if (!out.empty()) out += ", ";
    out += s.name;
    if (s.code != 0) out += " (" + std::to_string(s.code) + ")";
  }
  return out;
}

}  // namespace humidgas
