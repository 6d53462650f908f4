#ifndef HUMIDGAS_RECORD_RECORD_H_
#define HUMIDGAS_RECORD_RECORD_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "humidgas/api/gas.h"
#include "humidgas/api/solve.h"
#include "humidgas/api/status.h"
#include "humidgas/api/unit_type.h"
#include "humidgas/module/export.h"
#include "humidgas/process/steps.h"
#include "humidgas/process/stream.h"

namespace humidgas {

/// A result as every interface shows it: keyed fields in their order, each
/// a number with its status and unit type, an integer, a text, a nested
/// record or a list of records. Keys name the classes' units ("dew_point_C");
/// an interface that shows other units converts each number by its unit type
/// and renames its key (humidgas/render/render.h). Writing a record as JSON or
/// CSV is the interfaces' shared layer's; the library needs no JSON.
class HUMIDGAS_API Record {
 public:
  enum class Kind : std::uint8_t { kNumber, kInteger, kText, kRecord, kList };

  struct Field {
    std::string key;
    Kind kind = Kind::kNumber;
    Value number{};  ///< kNumber: a number, or the status why there is none
    UnitType unit_type = UnitType::kNone;
    /// Shown in kJ where the classes' unit is J (a step's duties per kg),
    /// in every unit system but IP.
    bool kj = false;
    long long integer = 0;
    std::string text;
    std::vector<Record> records;  ///< kRecord: one; kList: each item
  };

  Record& Number(std::string key, Value value, UnitType type = UnitType::kNone, bool kj = false);
  Record& Number(std::string key, double value, UnitType type = UnitType::kNone) {
    return Number(std::move(key), Value::Of(value), type);
  }
  Record& Integer(std::string key, long long value);
  Record& Text(std::string key, std::string text);
  Record& Child(std::string key, Record record);
  Record& List(std::string key, std::vector<Record> records);

  const std::vector<Field>& fields() const { return fields_; }
  std::vector<Field>& fields() { return fields_; }
  /// The field of `key`, or nullptr.
  const Field* Find(std::string_view key) const;
  Field* Find(std::string_view key);

 private:
  std::vector<Field> fields_;
};

/// A vapour constant's key inside a record's "vapour", where it needs no
/// "vapour_" prefix: "molecular_weight_kg_per_kmol" for the quantity
/// "vapour_molecular_weight_kg_per_kmol".
HUMIDGAS_API std::string VapourRecordKey(std::string_view key);
/// The other way, for a column beside a state's own: the key of a vapour
/// constant in "vapour" (as shown, "boiling_point_F") with its prefix back
/// where its quantity has one ("vapour_boiling_point_F").
HUMIDGAS_API std::string VapourColumnKey(std::string_view record_key);

/// What every state of `gas` shares: gas, vapour (its constants), component
/// (the answering class) and units ("si").
HUMIDGAS_API Record RecordOf(const Gas& gas);
/// A state of `gas`: RecordOf(gas), then inputs (t, p and the humidity
/// input), state (every quantity) and notes (each {key, text, quantity,
/// size_percent, accuracy}).
HUMIDGAS_API Record RecordOf(const Gas& gas, const State& state);
/// A state from two properties: RecordOf(gas, solved.state), then, when t
/// was found by the search, solve: {found: "t", from (the two inputs, "h,
/// rh"), met, other, the other's key with its value as given, its value in
/// the state as other_in_state, missed_relative, t_tolerance_K, text}.
HUMIDGAS_API Record RecordOf(const Gas& gas, const Solved& solved);
/// A stream: its state's record, then flows when it has a flow.
HUMIDGAS_API Record RecordOf(const Stream& stream);
/// A step's result: step, units, inlet (inlets for a mix), outlet, then the
/// balance (vapour, condensate or evaporated liquid, recovery, duties per kg
/// and, with flows, per hour, the liquid's specific heat), the step's notes,
/// then the enthalpies of the balance and the vapour term; then for cool the
/// coil (sensible_heat_ratio, apparatus_dew_point_C, bypass_factor, each
/// where there is one) and for a step to a target its target (name,
/// asked_<unit>, reached_<unit>, tolerance_K). A humidify step shows its
/// supply (vapour or liquid, t, p for a vapour, enthalpy per kg, g/kg and
/// kg/h) after the vapour in and out.
HUMIDGAS_API Record RecordOf(const StepResult& result);

}  // namespace humidgas

#endif  // HUMIDGAS_RECORD_RECORD_H_
