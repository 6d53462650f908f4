#include "humidgas/record/record.h"

#include <utility>

#include "humidgas/process/targets.h"

namespace humidgas {
namespace {

// The keys of the temperature and pressure inputs, from their rows.
#define HUMIDGAS_CONDITION(id, name, option, key, ...) constexpr const char* k##id##Key = key;
#include "humidgas/api/inputs.def"

constexpr std::string_view kVapourPrefix = "vapour_";

Record SubstanceRecord(const Substance& s) {
  Record r;
  r.Text("name", s.name);
  if (s.code != 0) r.Integer("code", s.code);
  if (!s.carriers_own_vapour) r.Text("class", s.class_name);
  return r;
}

Record VapourRecord(const Gas& gas) {
  Record r = SubstanceRecord(gas.vapour());
  for (int i = 0; i < kVapourQuantityCount; ++i) {
    const auto q = static_cast<VapourQuantity>(i);
    const QuantityInfo& info = Info(q);
    r.Number(VapourRecordKey(info.key), gas[q], info.unit_type);
  }
  return r;
}

Record NoteRecord(const NoteDetail& d, const State& s) {
  Record r;
  r.Text("key", d.key);
  r.Text("text", d.text);
  if (d.quantity) r.Text("quantity", Info(*d.quantity).key);
  // Answered at saturation: its size is the relative humidity the input
  // stood for, from which its sentence is made with the input as shown.
  if (d.note == Note::kAnsweredAtSaturation && s.requested_relative_humidity.ok())
    r.Number("size_percent", s.requested_relative_humidity.value);
  else if (d.size_percent)
    r.Number("size_percent", *d.size_percent);
  r.Text("accuracy", d.accuracy);
  return r;
}

Record FlowsRecord(const Flows& f) {
  Record r;
  r.Number("dry_mass_kg_per_h", f.dry_mass_kg_per_h, UnitType::kMassFlow);
  r.Number("actual_m3_per_h", f.actual_m3_per_h, UnitType::kVolumeFlow);
  r.Number("normal_dry_Nm3_per_h", f.normal_dry_Nm3_per_h);  // the same in every system
  return r;
}

bool HasCondensate(Step step) {
  return step == Step::kCool || step == Step::kCompress || step == Step::kMix;
}

// A target's numbers take the unit of what it asks for in their keys.
Record TargetRecord(const StepTarget& t) {
  const std::string name = t.name;
  const StepTargetInfo* info = FindStepTarget(name);
  const std::string suffix = info ? info->key_suffix : "";
  const UnitType type = info ? info->unit_type : UnitType::kNone;
  Record r;
  r.Text("name", name);
  r.Number("asked" + suffix, t.asked, type);
  r.Number("reached" + suffix, t.reached, type);
  r.Number("tolerance_K", t.tolerance_K);
  return r;
}


// A duty that rests on a latent heat far from its reference is not given;
// an adiabatic step's total stays its 0.
Value Duty(const StepResult& s, double v, bool total) {
  const bool adiabatic = s.step == Step::kMix || s.step == Step::kSaturate;
  return s.duty_status == Status::kOk || (total && adiabatic) ? Value::Of(v)
                                                              : Value::None(s.duty_status);
}

// What a humidifier adds: vapour or liquid, its state and how much.
void AddSupply(Record& r, const StepResult& s) {
  const bool vapour = s.supply->kind == Supply::Kind::kVapour;
  r.Text("supply", vapour ? "vapour" : "liquid");
  r.Number("supply_t_C", s.supply_t_C, UnitType::kTemperature);
  if (vapour) r.Number("supply_p_bar", s.supply->p_bar, UnitType::kPressureBar);
  r.Number("supply_enthalpy_J_per_kg", Value::Of(s.supply_enthalpy_J_per_kg),
           UnitType::kEnthalpy, true);
  r.Number("supply_g_per_kg", s.supply_g_per_kg, UnitType::kAbsoluteHumidity);
}

// The balance per hour, of a step with a flow.
void AddPerHour(Record& r, const StepResult& s) {
  constexpr UnitType m = UnitType::kMassFlow, w = UnitType::kPower;
  r.Number("dry_mass_kg_per_h", *s.dry_mass_kg_per_h, m);
  r.Number("vapour_in_kg_per_h", *s.vapour_in_kg_per_h, m);
  r.Number("vapour_out_kg_per_h", *s.vapour_out_kg_per_h, m);
  if (HasCondensate(s.step)) r.Number("condensate_kg_per_h", *s.condensate_kg_per_h, m);
  if (s.step == Step::kSaturate) r.Number("evaporated_kg_per_h", *s.evaporated_kg_per_h, m);
  if (s.supply_kg_per_h) r.Number("supply_kg_per_h", *s.supply_kg_per_h, m);
  r.Number("duty_kW", Duty(s, *s.duty_kW, true), w);
  r.Number("latent_duty_kW", Duty(s, *s.latent_duty_kW, false), w);
  r.Number("sensible_duty_kW", Duty(s, *s.sensible_duty_kW, false), w);
  r.Number("liquid_duty_kW", *s.liquid_duty_kW, w);
  if (s.step == Step::kCompress) r.Number("work_kW", *s.work_kW, w);
}

std::vector<Record> StepNotes(const StepResult& s) {
  std::vector<Record> notes;
  for (ProcessNote n : s.notes) {
    Record note;
    note.Text("key", ProcessNoteKey(n));
    note.Text("text", ProcessNoteSentence(n, s));
    note.Text("accuracy", ProcessNoteAccuracy(n));
    notes.push_back(std::move(note));
  }
  return notes;
}

}  // namespace

std::string VapourRecordKey(std::string_view key) {
  if (key.substr(0, kVapourPrefix.size()) == kVapourPrefix) key.remove_prefix(kVapourPrefix.size());
  return std::string(key);
}

std::string VapourColumnKey(std::string_view record_key) {
  // A constant whose quantity has no prefix keeps its key, which no unit
  // renames ("lower_explosive_limit_vol_percent").
  for (int i = 0; i < kVapourQuantityCount; ++i)
    if (record_key == Info(static_cast<VapourQuantity>(i)).key) return std::string(record_key);
  return std::string(kVapourPrefix) + std::string(record_key);
}

Record& Record::Number(std::string key, Value value, UnitType type, bool kj) {
  Field f;
  f.key = std::move(key);
  f.kind = Kind::kNumber;
  f.number = value;
  f.unit_type = type;
  f.kj = kj;
  fields_.push_back(std::move(f));
  return *this;
}

Record& Record::Integer(std::string key, long long value) {
  Field f;
  f.key = std::move(key);
  f.kind = Kind::kInteger;
  f.integer = value;
  fields_.push_back(std::move(f));
  return *this;
}

Record& Record::Text(std::string key, std::string text) {
  Field f;
  f.key = std::move(key);
  f.kind = Kind::kText;
  f.text = std::move(text);
  fields_.push_back(std::move(f));
  return *this;
}

Record& Record::Child(std::string key, Record record) {
  Field f;
  f.key = std::move(key);
  f.kind = Kind::kRecord;
  f.records.push_back(std::move(record));
  fields_.push_back(std::move(f));
  return *this;
}

Record& Record::List(std::string key, std::vector<Record> records) {
  Field f;
  f.key = std::move(key);
  f.kind = Kind::kList;
  f.records = std::move(records);
  fields_.push_back(std::move(f));
  return *this;
}

const Record::Field* Record::Find(std::string_view key) const {
  for (const Field& f : fields_)
    if (f.key == key) return &f;
  return nullptr;
}

Record::Field* Record::Find(std::string_view key) {
  for (Field& f : fields_)
    if (f.key == key) return &f;
  return nullptr;
}

Record RecordOf(const Gas& gas) {
  Record r;
  r.Child("gas", SubstanceRecord(gas.carrier()));
  r.Child("vapour", VapourRecord(gas));
  r.Text("component", gas.LegacyDescription());
  r.Text("units", "si");
  return r;
}

Record RecordOf(const Gas& gas, const State& s) {
  Record r = RecordOf(gas);
  const Conditions& c = s.conditions;
  const InputInfo& input = Info(c.input);
  Record inputs;
  inputs.Number(kTKey, c.t, UnitType::kTemperature);
  inputs.Number(kPKey, c.p, UnitType::kPressureBar);
  inputs.Number(input.key, c.value, input.unit_type);
  r.Child("inputs", std::move(inputs));
  Record values;
  for (int i = 0; i < kQuantityCount; ++i) {
    const QuantityInfo& info = Info(static_cast<Quantity>(i));
    values.Number(info.key, s.values[i], info.unit_type);
  }
  r.Child("state", std::move(values));
  std::vector<Record> notes;
  for (int i = 0; i < kNoteCount; ++i) {
    const auto note = static_cast<Note>(i);
    if (s.notes.Contains(note)) notes.push_back(NoteRecord(Describe(note, gas), s));
  }
  r.List("notes", std::move(notes));
  return r;
}

Record RecordOf(const Gas& gas, const Solved& solved) {
  Record r = RecordOf(gas, solved.state);
  if (!solved.searched) return r;
  const InputInfo& met = Info(*solved.met.input);
  const InputInfo& other = Info(*solved.other.input);
  Record s;
  s.Text("found", "t");
  s.Text("from", std::string(met.name) + ", " + other.name);
  s.Text("met", met.name);
  s.Text("other", other.name);
  s.Number(other.key, solved.other.value, other.unit_type);
  s.Number("other_in_state", solved.other_value, other.unit_type);
  s.Number("missed_relative", solved.missed_relative);
  s.Number("t_tolerance_K", solved.t_tolerance_K);
  s.Number("x_tolerance_g_per_kg", solved.x_tolerance_g_per_kg, UnitType::kAbsoluteHumidity);
  s.Text("text", solved.text);
  r.Child("solve", std::move(s));
  return r;
}

Record RecordOf(const Stream& stream) {
  Record r = RecordOf(stream.gas(), stream.state());
  if (stream.has_flow()) r.Child("flows", FlowsRecord(*stream.flows()));
  return r;
}

Record RecordOf(const StepResult& s) {
  constexpr UnitType x = UnitType::kAbsoluteHumidity, e = UnitType::kEnthalpy;
  Record r;
  r.Text("step", StepName(s.step));
  r.Text("units", "si");
  if (s.step == Step::kMix) {
    std::vector<Record> inlets;
    for (const Stream& in : s.inlets) inlets.push_back(RecordOf(in));
    r.List("inlets", std::move(inlets));
  } else {
    r.Child("inlet", RecordOf(s.inlets.front()));
  }
  r.Child("outlet", RecordOf(s.outlet));
  r.Number("vapour_in_g_per_kg", s.vapour_in_g_per_kg, x);
  r.Number("vapour_out_g_per_kg", s.vapour_out_g_per_kg, x);
  if (HasCondensate(s.step)) r.Number("condensate_g_per_kg", s.condensate_g_per_kg, x);
  if (s.step == Step::kSaturate) r.Number("evaporated_g_per_kg", s.evaporated_g_per_kg, x);
  if (s.supply) AddSupply(r, s);
  if (s.recovery_percent) r.Number("recovery_percent", *s.recovery_percent);
  r.Number("duty_J_per_kg", Duty(s, s.duty_J_per_kg, true), e, true);
  r.Number("latent_duty_J_per_kg", Duty(s, s.latent_duty_J_per_kg, false), e, true);
  r.Number("sensible_duty_J_per_kg", Duty(s, s.sensible_duty_J_per_kg, false), e, true);
  r.Number("liquid_duty_J_per_kg", Value::Of(s.liquid_duty_J_per_kg), e, true);
  if (s.step == Step::kCompress) {
    r.Number("work_J_per_kg", Value::Of(s.work_J_per_kg), e, true);
    if (s.efficiency) r.Number("efficiency", *s.efficiency);
    if (s.discharge_t_C) r.Number("discharge_t_C", *s.discharge_t_C, UnitType::kTemperature);
  }
  if (s.dry_mass_kg_per_h) AddPerHour(r, s);
  r.Number("liquid_specific_heat_J_per_kg_K", s.liquid_specific_heat_J_per_kg_K,
           UnitType::kSpecificHeat);
  r.List("notes", StepNotes(s));
  r.Number("inlet_enthalpy_J_per_kg", s.inlet_enthalpy_J_per_kg, UnitType::kGasEnthalpy);
  r.Number("outlet_enthalpy_J_per_kg", s.outlet_enthalpy_J_per_kg, UnitType::kGasEnthalpy);
  r.Number("vapour_term_J_per_kg", s.vapour_term_J_per_kg, e);
  if (s.sensible_heat_ratio) r.Number("sensible_heat_ratio", *s.sensible_heat_ratio);
  if (s.apparatus_dew_point_C)
    r.Number("apparatus_dew_point_C", *s.apparatus_dew_point_C, UnitType::kTemperature);
  if (s.bypass_factor) r.Number("bypass_factor", *s.bypass_factor);
  if (s.target) r.Child("target", TargetRecord(*s.target));
  return r;
}

}  // namespace humidgas
