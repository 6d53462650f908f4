// Acetone in nitrogen (CMiscela with codes 2 and 105), reached through a
// CGas*, and the building of such a mixture.

#include "bench/harness.h"
#include "humidgas/mixture/miscela.h"

namespace humidgas::bench {
namespace {

constexpr int kNitrogen = 2;
constexpr int kAcetone = 105;

template <class Mixture>
void AddAcetoneInNitrogen(Mixture& m) {
  m.AddComponent(kNitrogen, 1.0);
  m.AddComponent(kAcetone, 0.05);
}

}  // namespace

void RegisterMixture() {
  auto owned = std::make_unique<CMiscela>();
  AddAcetoneInNitrogen(*owned);
  CMiscela* mixture = Opaque(owned.get());
  CGas* gas = Keep(std::move(owned));
  // States in which the acetone, not water, stays below the total pressure.
  const std::vector<State> states = MakeStates(*gas);
  std::vector<double> temps;
  for (const State& s : states) temps.push_back(s.t);
  const Floor pow1 = Libm({{"floor/pow10", 1}});

  RegisterOver("CMiscela/construct+2 AddComponent+destroy", MayAllocate(Allocations()), temps,
               [](double) {
                 CMiscela m;
                 AddAcetoneInNitrogen(m);
                 benchmark::DoNotOptimize(m);
                 return m.ClPesoTotale();
               });
  RegisterOver("CMiscela/GetComponentIDDescr", NoLibm(), temps,
               [mixture](double) { return mixture->GetComponentIDDescr(1); });
  RegisterOver("CMiscela/GetComponentName", MayAllocate(NoLibm()), temps,
               [mixture](double) { return mixture->GetComponentName(1); });

  RegisterOver("CMiscela/ClUmAss", pow1, states,
               [gas](const State& s) { return gas->ClUmAss(s.t, s.ur, s.p); });
  RegisterOver("CMiscela/ClEntalpia", pow1, states,
               [gas](const State& s) { return gas->ClEntalpia(s.t, s.ur, s.p); });
  RegisterOver("CMiscela/ClTRug1", Libm({{"floor/pow10", 1}, {"floor/log", 1}}), states,
               [gas](const State& s) { return gas->ClTRug1(s.t, s.ur, s.p); });
  RegisterOver("CMiscela/Densita", pow1, states,
               [gas](const State& s) { return gas->Densita(s.t, s.ur, s.p); });
  RegisterOver("CMiscela/CaloreSpecifico", pow1, states,
               [gas](const State& s) { return gas->CaloreSpecifico(s.t, s.ur, s.p); });
  RegisterOver("CMiscela/Proprieta", MayAllocate(Libm({{"floor/pow10", 2}})), states,
               [gas](const State& s) { return gas->Proprieta(s.t, s.ur, s.p); });

  Counting<CMiscela> counting;
  AddAcetoneInNitrogen(counting);
  RegisterWetBulb("CMiscela", gas, counting, states, pow1);
}

}  // namespace humidgas::bench
