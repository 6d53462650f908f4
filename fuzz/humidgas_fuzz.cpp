// libFuzzer target: any component, any sequence of operations, any arguments.
//
// A host passes whatever its user typed or its solver produced, so every
// operation must answer (a number or a sentinel) for every argument: no crash,
// hang, leak or undefined behaviour (the sanitizers and libFuzzer's -timeout
// catch those). On top, every call is checked against what holds for every
// argument:
//   - no exception escapes, except std::invalid_argument from the two index
//     accessors, thrown exactly for a slot that holds no component;
//   - a DIPPR-type solvent's ClTempSat lies inside its bisection window, and
//     so does the dew point of a mixture with such a vapour (or it is -100);
//   - a relative humidity of exactly 0 gives 0 from ClUmAss and ClTBulboUmido
//     on every component, and -100 from ClTRug1 whenever its arithmetic stays
//     finite (the conditions are derived in CheckDry); an enthalpy of exactly
//     0 gives 0 from ClUm;
//   - a mixture's mole fractions sum to 1 within rounding for positive finite
//     amounts, its totals and mean molecular weight are the slot-order sums,
//     an unknown code changes nothing, and a rule asked before its component
//     has been added answers -99;
//   - CGenGas answers from its record, and 0 for what it cannot know;
//   - copies and assignments carry every CGas field and keep the class.
//
// Input layout (a byte past the end reads as 0, so a short input still runs):
//   byte 0       the component: an index into kKinds (modulo its size): the
//                substance table's classes in its order, CGenGas, CMiscela
//   CGenGas      one byte, whose low bit says whether a record follows; the
//                record is an int32 ID, a name (length byte modulo 8, then an
//                int32 per character) and the ten doubles in field order
//   CMiscela     a count byte (modulo 8), then that many additions
//   then at most kMaxOps operations: an opcode byte (modulo kOpCount) and the
//   operation's arguments
// A double argument is a raw 64-bit pattern (little-endian), so NaN,
// infinities, subnormals and huge values are all reachable; an index is a raw
// int32. An addition is a code byte (below 0xC0: one of the substance table's
// codes, in its order; otherwise a raw int32 follows, known or not) and an
// amount (double).
//
// fuzz/make_corpus.py writes the seed corpus in this layout.

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "humidgas/humidgas.h"
#include "humidgas/testing/fields.h"
#include "humidgas/core/internal/make.h"
#include "humidgas/testing/mixture_probe.h"

namespace {

// ---------------------------------------------------------------- the input

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : p_(data), end_(data + size) {}

  bool Empty() const { return p_ == end_; }
  std::uint8_t Byte() { return p_ == end_ ? 0 : *p_++; }
  double Double() {
    const std::uint64_t bits = Bits(8);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  }
  std::int32_t Int() {
    const auto bits = static_cast<std::uint32_t>(Bits(4));
    std::int32_t i;
    std::memcpy(&i, &bits, sizeof i);
    return i;
  }

 private:
  std::uint64_t Bits(int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= std::uint64_t{Byte()} << (8 * i);
    return v;
  }

  const std::uint8_t* p_;
  const std::uint8_t* end_;
};

// ------------------------------------------------------------ the components

// Protected parts of the mixture the checks need to see.
using humidgas::internal::MixtureProbe;

// The bisection window of a DIPPR-type solvent's ClTempSat, in kelvin.
struct Window {
  double lo;
  double hi;
};
constexpr Window kW1{100.0, 550.0};
constexpr Window kW2{241.0, 500.0};

struct Kind {
  const char* name;
  std::unique_ptr<CGas> (*make)();
  std::unique_ptr<CGas> (*clone)(CGas&);   // the class's copy constructor
  void (*assign)(CGas& to, CGas& from);    // the class's copy assignment
};

using humidgas::internal::Make;
template <class C>
std::unique_ptr<CGas> Clone(CGas& g) {
  return std::make_unique<C>(static_cast<C&>(g));
}
template <class C>
void Assign(CGas& to, CGas& from) {
  static_cast<C&>(to) = static_cast<C&>(from);
}
template <class C>
constexpr Kind K(const char* name) {
  return {name, Make<C>, Clone<C>, Assign<C>};
}

// Every class of the substance table once, in its order (water is answered
// by the carriers' own classes, its CVapore is steam's), then CGenGas and a
// mixture.
#define HUMIDGAS_FUZZ_KIND_false(C) K<C>(#C),
#define HUMIDGAS_FUZZ_KIND_true(C)
const Kind kKinds[] = {
#define HUMIDGAS_SUBSTANCE(C, exports, role, own, code, id, name, aliases, atmosphere, lel_kind,   \
                           lel, uel, lel_entry, note, liquid_cp, liquid_source)                    \
  HUMIDGAS_FUZZ_KIND_##own(C)
#include "humidgas/data/substances.def"
#undef HUMIDGAS_SUBSTANCE
    K<CGenGas>("CGenGas"),
    {"CMiscela", Make<MixtureProbe>, nullptr, nullptr},
};
#undef HUMIDGAS_FUZZ_KIND_false
#undef HUMIDGAS_FUZZ_KIND_true
constexpr std::size_t kKindCount = sizeof kKinds / sizeof kKinds[0];
constexpr std::size_t kGenGas = kKindCount - 2;
constexpr std::size_t kMixture = kKindCount - 1;

struct Code {
  int code;
  std::int32_t id;
};

// The table's component codes with the description number each creates; a
// substance without a code (0) is left out.
constexpr Code kRows[] = {
#define HUMIDGAS_SUBSTANCE(C, exports, role, own, code, id, name, aliases, atmosphere, lel_kind,   \
                           lel, uel, lel_entry, note, liquid_cp, liquid_source)                    \
  {code, id},
#include "humidgas/data/substances.def"
#undef HUMIDGAS_SUBSTANCE
};
constexpr std::size_t CodeCount() {
  std::size_t n = 0;
  for (const Code& c : kRows) n += c.code != 0 ? 1 : 0;
  return n;
}
constexpr std::array<Code, CodeCount()> Codes() {
  std::array<Code, CodeCount()> out{};
  std::size_t i = 0;
  for (const Code& c : kRows)
    if (c.code != 0) out[i++] = c;
  return out;
}
constexpr std::array<Code, CodeCount()> kCodes = Codes();

const Code* FindCode(int code) {
  for (const Code& c : kCodes) {
    if (c.code == code) return &c;
  }
  return nullptr;
}

const Window* DipprWindow(CGas* g) {
  if (g == nullptr) return nullptr;
  if (dynamic_cast<CDecalin*>(g) || dynamic_cast<CEptano*>(g) || dynamic_cast<CToluene*>(g)) {
    return &kW2;
  }
  if (dynamic_cast<CPentano*>(g) || dynamic_cast<CIsoPropanolo*>(g)) return &kW1;
  return nullptr;
}

// ------------------------------------------------------------ the operations

#define HUMIDGAS_FUZZ_OPS(X)                                                      \
  X(PesoMolecolare) X(Conducivita) X(CaloreSpecifico) X(Densita) X(Viscosita)    \
  X(ClEntalpia1) X(ClPresSat) X(ClTempSat) X(ClUmAss) X(ClTRug)                   \
  X(CaloreLatenteEvap) X(ClUm) X(TempBoll) X(ClRappPesi) X(Proprieta)             \
  X(ClEntalpia) X(ClEntalpia2) X(ClTRug1) X(ClUmSpec) X(ClUmRel) X(ClTEnt)        \
  X(ClTEntUm) X(ClTBulboUmido) X(DryState) X(CopyAndAssign) X(SetProperty)       \
  X(AddComponent) X(GetComponentIDDescr) X(GetComponentName) X(ClPesoTotale)      \
  X(ClMoliTotali) X(CalcolaFrazioniMolari)

enum Op : std::uint8_t {
#define HUMIDGAS_FUZZ_ENUM(name) k##name,
  HUMIDGAS_FUZZ_OPS(HUMIDGAS_FUZZ_ENUM)
#undef HUMIDGAS_FUZZ_ENUM
      kOpCount
};

const char* const kOpNames[] = {
#define HUMIDGAS_FUZZ_NAME(name) #name,
    HUMIDGAS_FUZZ_OPS(HUMIDGAS_FUZZ_NAME)
#undef HUMIDGAS_FUZZ_NAME
};

// Enough for deep state (a mixture of many components, a record replaced
// several times) while every input stays far inside the 1 s limit.
constexpr int kMaxOps = 64;

// ------------------------------------------------------------- diagnostics

// What is running, for the report of a failed check.
struct Trace {
  const char* kind = "";
  const char* op = "";
  double args[6] = {};
  int nargs = 0;
} g_trace;

void Begin(const char* op, std::initializer_list<double> args = {}) {
  g_trace.op = op;
  g_trace.nargs = 0;
  for (double a : args) g_trace.args[g_trace.nargs++] = a;
}

[[noreturn]] void Fail(const char* what, double got) {
  std::fprintf(stderr, "\n*** humidgas_fuzz: %s failed on %s.%s(", what, g_trace.kind,
               g_trace.op);
  for (int i = 0; i < g_trace.nargs; ++i) {
    std::fprintf(stderr, "%s%.17g [%a]", i ? ", " : "", g_trace.args[i], g_trace.args[i]);
  }
  std::fprintf(stderr, "): got %.17g [%a]\n", got, got);
  std::abort();
}

#define CHECK(cond, got)                    \
  do {                                      \
    if (!(cond)) Fail(#cond, (got));        \
  } while (0)

// Doubles compared to the bit; records and components field by field.
using humidgas::internal::SameBits;
using humidgas::internal::SameFields;
using humidgas::internal::SameRecord;

// ------------------------------------------------------------------ the run

struct State {
  std::size_t kind;
  std::unique_ptr<CGas> obj;
  liq record;  // CGenGas: the record it answers from (the fresh one until set)

  MixtureProbe* Mixture() const {
    return kind == kMixture ? static_cast<MixtureProbe*>(obj.get()) : nullptr;
  }
  bool GenGas() const { return kind == kGenGas; }
};

liq ReadRecord(Input& in) {
  liq r;
  r.ID = in.Int();
  const int length = in.Byte() % 8;
  for (int i = 0; i < length; ++i) r.Name.push_back(static_cast<wchar_t>(in.Int()));
  for (double* f : {&r.CaloreSpecifico, &r.Densita, &r.Viscosita, &r.Conducivita, &r.Extra1,
                    &r.Extra2, &r.Extra3, &r.Extra4, &r.Extra5, &r.Extra6}) {
    *f = in.Double();
  }
  return r;
}

// The composition promises, checked after every change of a mixture.
void CheckComposition(MixtureProbe& m) {
  const int n = m.Count();
  CHECK(n >= 0 && m.Slots() >= std::size_t(n), double(m.Slots()));
  double peso = 0;
  double moli = 0;
  bool amountsPositiveFinite = n > 0;
  for (int i = 0; i < n; ++i) {
    CGas* c = m.Slot(std::size_t(i));
    CHECK(c != nullptr, double(i));
    peso += c->m_Peso;
    moli += c->m_Moli;
    amountsPositiveFinite = amountsPositiveFinite && std::isfinite(c->m_Peso) && c->m_Peso > 0;
  }
  for (std::size_t i = std::size_t(n); i < m.Slots(); ++i) CHECK(m.Slot(i) == nullptr, double(i));
  CHECK(m.Carrier() == (n >= 1 ? m.Slot(0) : nullptr), double(n));
  CHECK(m.Vapour() == (n >= 2 ? m.Slot(1) : nullptr), double(n));

  // Totals are sums in slot order from 0, so they match to the bit.
  const double total = m.ClMoliTotali();
  CHECK(SameBits(total, moli), total);
  const double pesoTotale = m.ClPesoTotale();
  CHECK(SameBits(pesoTotale, peso), pesoTotale);

  // Positive finite amounts give mole fractions summing to 1 within rounding
  // (the total's n - 1 additions, n divisions and our n - 1 additions), as
  // long as the total moles are a positive finite number: amounts whose moles
  // all underflow to 0 give 0/0, and a total that overflows gives x/inf, both
  // IEEE results the composition passes on unchecked.
  if (amountsPositiveFinite && std::isfinite(total) && total > 0) {
    double sum = 0;
    for (int i = 0; i < n; ++i) sum += m.Slot(std::size_t(i))->m_FrazioneMolare;
    const double tolerance = 4.0 * n * std::numeric_limits<double>::epsilon();
    CHECK(std::fabs(sum - 1) <= tolerance, sum);
  }
}

void AddComponent(MixtureProbe& m, Input& in) {
  const std::uint8_t sel = in.Byte();
  const int code = sel < 0xC0 ? kCodes[sel % kCodes.size()].code : in.Int();
  const double amount = in.Double();
  Begin("AddComponent", {double(code), amount});
  const int before = m.Count();
  const std::size_t slotsBefore = m.Slots();
  m.AddComponent(code, amount);
  const Code* known = FindCode(code);
  if (known == nullptr) {
    CHECK(m.Count() == before && m.Slots() == slotsBefore, double(m.Count()));
  } else {
    CHECK(m.Count() == before + 1, double(m.Count()));
    CGas* added = m.Slot(std::size_t(before));
    CHECK(added != nullptr && added->m_IDDescr == known->id, added ? added->m_IDDescr : -1.0);
    CHECK(SameBits(added->m_Peso, amount), added->m_Peso);
    const double moli = amount / added->PesoMolecolare();
    CHECK(SameBits(added->m_Moli, moli), added->m_Moli);
  }
  CheckComposition(m);
}

// The bisection only ever returns a midpoint of its window, whatever the
// pressure: a NaN one moves the lower bound every time.
bool InWindow(const Window& w, double ts) { return ts >= w.lo - 273.15 && ts <= w.hi - 273.15; }

// A mixture whose vapour is a DIPPR-type solvent answers its dew point from
// that solvent's ClTempSat, or -100 when there is practically no vapour.
void CheckMixtureDewPoint(State& s, double td) {
  MixtureProbe* m = s.Mixture();
  if (m == nullptr) return;
  if (const Window* w = DipprWindow(m->Vapour())) {
    CHECK(td == humidgas::kNoDewPoint || InWindow(*w, td), td);
  }
}

// The promises of a relative humidity of exactly 0, on every component.
void CheckDry(State& s, double t, double ur, double p) {
  CGas& g = *s.obj;
  Begin("ClUmAss", {t, ur, p});
  const double x = g.ClUmAss(t, ur, p);
  CHECK(x == 0, x);

  Begin("ClTBulboUmido", {t, ur, p});
  const double tw = g.ClTBulboUmido(t, ur, p);
  CHECK(tw == 0, tw);

  Begin("ClTRug1", {t, ur, p});
  const double td = g.ClTRug1(t, ur, p);
  CheckMixtureDewPoint(s, td);
  if (MixtureProbe* m = s.Mixture()) {
    // A mixture: x = 0, h = cpG·t + 0·(r + cpV·t) and ClTRug's humidity
    // X = (h − cpG·t) / (r + cpV·t) = 0, so pv = 100·p·0 / (MV/MG) = ±0 and
    // the answer is -100. That holds while every step is a number: cpG·t
    // finite, r + cpV·t finite and not 0 (r = the vapour's latent heat, -99
    // for air as the vapour, so cpV·t = 99 makes it 0), and 100·p finite.
    // Before the vapour is added the rules answer -99 instead.
    if (m->Vapour() == nullptr) return;
    const double cpG = m->Carrier()->CaloreSpecifico(t, 0, p);
    const double cpV = m->Vapour()->CaloreSpecifico(t, 0, p);
    const double r = m->Vapour()->CaloreLatenteEvap();
    const double vapourTerm = r + cpV * t;
    if (std::isfinite(cpG * t) && std::isfinite(vapourTerm) && vapourTerm != 0 &&
        std::isfinite(100 * p)) {
      CHECK(td == humidgas::kNoDewPoint, td);
    }
    return;
  }
  // Any other component: x = 0, h = cp·t exactly, and ClTRug's humidity
  // xk = (h − cp·t) / (4185·(595 + 0.46·t)) = 0, so the vapour pressure
  // 1e5·p·0 / r is ±0 and the answer is -100, whatever the carrier's
  // specific heat cp = CaloreSpecifico(t, 0, p) (it cancels). A NaN on the
  // way (cp·t not finite, 1e5·p overflowing, or 595 + 0.46·t = 0 at about
  // -1293.48 °C) fails the pressure test and comes out as NaN; there is no
  // third outcome.
  CHECK(td == humidgas::kNoDewPoint || std::isnan(td), td);
  const double cp = g.CaloreSpecifico(t, 0, p);
  if (std::isfinite(t) && std::isfinite(cp * t) && std::isfinite(1e5 * p) &&
      595 + 0.46 * t != 0) {
    CHECK(td == humidgas::kNoDewPoint, td);
  }
}

// What a mixture's property rule needs before it can answer.
enum Needs { kCarrier = 1, kVapour = 2 };

// A rule asked before its component has been added answers -99.
void CheckMissing(const State& s, Needs needs, double v) {
  MixtureProbe* m = s.Mixture();
  if (m != nullptr && m->Count() < int(needs)) CHECK(v == humidgas::kNotAvailable, v);
}

void CheckIndexAccessor(MixtureProbe& m, bool name, std::int32_t index) {
  Begin(name ? "GetComponentName" : "GetComponentIDDescr", {double(index)});
  const bool holds = index >= 0 && index < m.Count();
  bool threw = false;
  try {
    if (name) {
      const std::wstring got = m.GetComponentName(index);
      CHECK(holds && got == m.Slot(std::size_t(index))->m_Name, double(index));
    } else {
      const int got = m.GetComponentIDDescr(index);
      CHECK(holds && got == m.Slot(std::size_t(index))->m_IDDescr, double(got));
    }
  } catch (const std::invalid_argument&) {
    threw = true;
  }
  // The one exception of the library: a slot that holds no component.
  CHECK(threw == !holds, double(index));
}

const std::type_info& ClassOf(const CGas& g) { return typeid(g); }

void CopyAndAssign(State& s, Input& in) {
  const Kind& kind = kKinds[s.kind];
  const std::size_t targetKind = in.Byte() % (kKindCount - 1);  // not a mixture
  if (kind.clone != nullptr) {
    Begin("Copy");
    std::unique_ptr<CGas> copy = kind.clone(*s.obj);
    CHECK(ClassOf(*copy) == ClassOf(*s.obj) && SameFields(*copy, *s.obj), 0.0);

    Begin("Assign");
    std::unique_ptr<CGas> fresh = kind.make();
    kind.assign(*fresh, *s.obj);
    CHECK(ClassOf(*fresh) == ClassOf(*s.obj) && SameFields(*fresh, *s.obj), 0.0);
    kind.assign(*copy, *copy);  // self-assignment changes nothing
    CHECK(SameFields(*copy, *s.obj), 0.0);
    s.obj = std::move(copy);  // the original goes through its destructor
  }
  // Assigning the base part never changes the target's class.
  Begin("Assign(base)");
  std::unique_ptr<CGas> target = kKinds[targetKind].make();
  const std::type_info& before = ClassOf(*target);
  *target = *s.obj;
  CHECK(ClassOf(*target) == before && SameFields(*target, *s.obj), 0.0);
}

// The properties: the molecular weight, and what CGenGas answers from its
// record.
void RunProperty(State& s, Op op, Input& in) {
  CGas& g = *s.obj;
  const bool gen = s.GenGas();
  const liq& rec = s.record;
  switch (op) {
    case kPesoMolecolare: {
      Begin("PesoMolecolare");
      const double v = g.PesoMolecolare();
      if (gen) CHECK(v == 0, v);
      if (MixtureProbe* m = s.Mixture()) {
        double mean = 0;
        for (int i = 0; i < m->Count(); ++i) {
          CGas* c = m->Slot(std::size_t(i));
          mean += c->PesoMolecolare() * c->m_FrazioneMolare;
        }
        CHECK(SameBits(v, mean), v);
      }
      break;
    }
    case kConducivita: {
      const double t = in.Double();
      Begin("Conducivita", {t});
      const double v = g.Conducivita(t);
      if (gen) CHECK(SameBits(v, rec.Conducivita), v);
      CheckMissing(s, kCarrier, v);
      break;
    }
    case kCaloreSpecifico: {
      const double t = in.Double(), ur = in.Double(), p = in.Double();
      Begin("CaloreSpecifico", {t, ur, p});
      const double v = g.CaloreSpecifico(t, ur, p);
      if (gen) CHECK(SameBits(v, rec.CaloreSpecifico), v);
      CheckMissing(s, kVapour, v);
      break;
    }
    case kDensita: {
      const double t = in.Double(), ur = in.Double(), p = in.Double();
      Begin("Densita", {t, ur, p});
      const double v = g.Densita(t, ur, p);
      if (gen) CHECK(SameBits(v, rec.Densita), v);
      CheckMissing(s, kVapour, v);
      break;
    }
    case kViscosita: {
      const double t = in.Double(), ur = in.Double();
      Begin("Viscosita", {t, ur});
      const double v = g.Viscosita(t, ur);
      if (gen) CHECK(SameBits(v, rec.Viscosita), v);
      CheckMissing(s, kCarrier, v);
      break;
    }
    default:
      break;
  }
}

// The record Proprieta returns: a CGenGas's as given, m_Prop left alone;
// any other's, the snapshot it keeps in m_Prop.
void CheckProprieta(State& s, Input& in) {
  CGas& g = *s.obj;
  const double t = in.Double(), ur = in.Double(), p = in.Double();
  Begin("Proprieta", {t, ur, p});
  const liq before = g.m_Prop;
  const liq got = g.Proprieta(t, ur, p);
  if (s.GenGas()) {
    CHECK(SameRecord(got, s.record) && SameRecord(g.m_Prop, before), got.CaloreSpecifico);
  } else {
    CHECK(SameRecord(got, g.m_Prop), got.CaloreSpecifico);
  }
}

// The vapour's rules, which the psychrometric operations reach through the
// virtual table.
void RunVapourRule(State& s, Op op, Input& in) {
  CGas& g = *s.obj;
  const bool gen = s.GenGas();
  switch (op) {
    case kClEntalpia1: {
      const double t = in.Double(), xk = in.Double(), p = in.Double();
      Begin("ClEntalpia1", {t, xk, p});
      CheckMissing(s, kVapour, g.ClEntalpia1(t, xk, p));
      break;
    }
    case kClPresSat: {
      const double t = in.Double();
      Begin("ClPresSat", {t});
      const double v = g.ClPresSat(t);
      if (gen) CHECK(v == 0, v);
      CheckMissing(s, kVapour, v);
      break;
    }
    case kClTempSat: {
      const double ps = in.Double();
      Begin("ClTempSat", {ps});
      const double v = g.ClTempSat(ps);
      if (const Window* window = DipprWindow(s.obj.get())) CHECK(InWindow(*window, v), v);
      if (gen) CHECK(v == 0, v);
      break;
    }
    case kClUmAss: {
      const double t = in.Double(), ur = in.Double(), p = in.Double();
      Begin("ClUmAss", {t, ur, p});
      const double v = g.ClUmAss(t, ur, p);
      if (ur == 0) {
        CHECK(v == 0, v);  // the mixture too, with or without components
      } else {
        CheckMissing(s, kVapour, v);
      }
      break;
    }
    case kClTRug: {
      const double t = in.Double(), h = in.Double(), p = in.Double();
      Begin("ClTRug", {t, h, p});
      const double v = g.ClTRug(t, h, p);
      CheckMixtureDewPoint(s, v);
      CheckMissing(s, kVapour, v);
      break;
    }
    case kCaloreLatenteEvap: {
      Begin("CaloreLatenteEvap");
      const double v = g.CaloreLatenteEvap();
      if (gen) CHECK(v == 0, v);
      break;
    }
    case kClUm: {
      const double h = in.Double(), t = in.Double(), p = in.Double();
      Begin("ClUm", {h, t, p});
      const double v = g.ClUm(h, t, p);
      if (h == 0) {
        CHECK(v == 0, v);
      } else {
        CheckMissing(s, kVapour, v);
      }
      break;
    }
    case kTempBoll: {
      Begin("TempBoll");
      const double v = g.TempBoll();
      if (gen) CHECK(v == 0, v);
      CheckMissing(s, kVapour, v);
      break;
    }
    case kClRappPesi:
      Begin("ClRappPesi");
      CheckMissing(s, kVapour, g.ClRappPesi());
      break;
    case kProprieta:
      CheckProprieta(s, in);
      break;
    default:
      break;
  }
}

// The psychrometric operations written once in CGas.
void RunPsychrometric(State& s, Op op, Input& in) {
  CGas& g = *s.obj;
  switch (op) {
    case kClEntalpia: {
      const double t = in.Double(), ur = in.Double(), p = in.Double();
      Begin("ClEntalpia", {t, ur, p});
      g.ClEntalpia(t, ur, p);
      break;
    }
    case kClEntalpia2: {
      const double t = in.Double(), td = in.Double(), p = in.Double();
      Begin("ClEntalpia2", {t, td, p});
      g.ClEntalpia2(t, td, p);
      break;
    }
    case kClTRug1: {
      const double t = in.Double(), ur = in.Double(), p = in.Double();
      if (ur == 0) {
        CheckDry(s, t, ur, p);
      } else {
        Begin("ClTRug1", {t, ur, p});
        CheckMixtureDewPoint(s, g.ClTRug1(t, ur, p));
      }
      break;
    }
    case kClUmSpec: {
      const double tw = in.Double(), t = in.Double(), p = in.Double();
      Begin("ClUmSpec", {tw, t, p});
      g.ClUmSpec(tw, t, p);
      break;
    }
    case kClUmRel: {
      const double t = in.Double(), x = in.Double(), p = in.Double();
      Begin("ClUmRel", {t, x, p});
      g.ClUmRel(t, x, p);
      break;
    }
    case kClTEnt: {
      const double h = in.Double(), t1 = in.Double(), t2 = in.Double();
      const double x1 = in.Double(), x2 = in.Double(), p = in.Double();
      Begin("ClTEnt", {h, t1, t2, x1, x2, p});
      g.ClTEnt(h, t1, t2, x1, x2, p);
      break;
    }
    case kClTEntUm: {
      const double h = in.Double(), ur = in.Double(), tlo = in.Double();
      const double thi = in.Double(), p = in.Double();
      Begin("ClTEntUm", {h, ur, tlo, thi, p});
      g.ClTEntUm(h, ur, tlo, thi, p);
      break;
    }
    case kClTBulboUmido: {
      const double t = in.Double(), ur = in.Double(), p = in.Double();
      if (ur == 0) {
        CheckDry(s, t, ur, p);
      } else {
        Begin("ClTBulboUmido", {t, ur, p});
        g.ClTBulboUmido(t, ur, p);
      }
      break;
    }
    case kDryState: {
      const double t = in.Double(), p = in.Double();
      CheckDry(s, t, in.Byte() & 1 ? -0.0 : 0.0, p);
      break;
    }
    default:
      break;
  }
}

// Copies, assignments and a CGenGas's record.
void RunObject(State& s, Op op, Input& in) {
  CGas& g = *s.obj;
  const bool gen = s.GenGas();
  switch (op) {
    case kCopyAndAssign:
      CopyAndAssign(s, in);
      break;
    case kSetProperty: {
      liq r = ReadRecord(in);
      if (gen) {
        Begin("SetProperty", {r.CaloreSpecifico, r.Densita, r.Viscosita, r.Conducivita});
        static_cast<CGenGas&>(g).SetProperty(r);
        s.record = r;
      }
      break;
    }
    default:
      break;
  }
}

// The mixture's composition and its accessors.
void RunMixture(State& s, Op op, Input& in) {
  switch (op) {
    case kAddComponent:
      if (MixtureProbe* m = s.Mixture()) AddComponent(*m, in);
      break;
    case kGetComponentIDDescr:
    case kGetComponentName: {
      const std::int32_t index = in.Int();
      if (MixtureProbe* m = s.Mixture()) CheckIndexAccessor(*m, op == kGetComponentName, index);
      break;
    }
    case kClPesoTotale:
    case kClMoliTotali:
      if (MixtureProbe* m = s.Mixture()) {
        Begin(kOpNames[op]);
        CheckComposition(*m);
      }
      break;
    case kCalcolaFrazioniMolari:
      if (MixtureProbe* m = s.Mixture()) {
        Begin("CalcolaFrazioniMolari");
        m->CalcolaFrazioniMolari();
        CheckComposition(*m);
      }
      break;
    default:
      break;
  }
}

// Each operation by its kind, in the order of HUMIDGAS_FUZZ_OPS.
void RunOp(State& s, Op op, Input& in) {
  if (op <= kViscosita) {
    RunProperty(s, op, in);
  } else if (op <= kProprieta) {
    RunVapourRule(s, op, in);
  } else if (op <= kDryState) {
    RunPsychrometric(s, op, in);
  } else if (op <= kSetProperty) {
    RunObject(s, op, in);
  } else {
    RunMixture(s, op, in);
  }
}

void Run(Input& in) {
  State s;
  s.kind = in.Byte() % kKindCount;
  s.obj = kKinds[s.kind].make();
  g_trace.kind = kKinds[s.kind].name;
  if (s.GenGas() && (in.Byte() & 1)) {
    s.record = ReadRecord(in);
    Begin("SetProperty");
    static_cast<CGenGas&>(*s.obj).SetProperty(s.record);
  }
  if (MixtureProbe* m = s.Mixture()) {
    Begin("CMiscela");
    CheckComposition(*m);
    for (int n = in.Byte() % 8; n > 0; --n) AddComponent(*m, in);
  }
  for (int i = 0; i < kMaxOps && !in.Empty(); ++i) {
    const auto op = static_cast<Op>(in.Byte() % kOpCount);
    RunOp(s, op, in);
  }
  Begin("~");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  try {
    Run(in);
  } catch (const std::exception& e) {
    // Only the index accessors may throw, and CheckIndexAccessor catches it.
    std::fprintf(stderr, "\n*** humidgas_fuzz: %s.%s threw %s: %s\n", g_trace.kind, g_trace.op,
                 typeid(e).name(), e.what());
    std::abort();
  } catch (...) {
    std::fprintf(stderr, "\n*** humidgas_fuzz: %s.%s threw a non-standard exception\n",
                 g_trace.kind, g_trace.op);
    std::abort();
  }
  return 0;
}
