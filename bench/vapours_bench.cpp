// Steam (CVapore), an Antoine solvent (CAcetone) and a DIPPR-type solvent
// (CToluene, with the bisection of its ClTempSat), each through a CGas*.

#include "bench/harness.h"
#include "humidgas/vapours/solvents.h"
#include "humidgas/vapours/vapore.h"

namespace humidgas::bench {

void RegisterVapours() {
  CGas air;
  const std::vector<State> states = MakeStates(air);
  std::vector<double> temps;
  for (const State& s : states) temps.push_back(s.t);
  const Floor exp1 = Libm({{"floor/exp", 1}});
  const Floor log1 = Libm({{"floor/log", 1}});
  const Floor pow1 = Libm({{"floor/pow10", 1}});

  // Saturation pressures of each vapour at the states' temperatures, the
  // inputs of its ClTempSat.
  const auto pressuresOf = [&temps](CGas* vapour) {
    std::vector<double> ps;
    for (double t : temps) ps.push_back(vapour->ClPresSat(t));
    return ps;
  };

  CGas* steam = Keep(std::make_unique<CVapore>());
  RegisterOver("CVapore/PesoMolecolare", NoLibm(), temps,
               [steam](double) { return steam->PesoMolecolare(); });
  RegisterOver("CVapore/Conducivita", NoLibm(), temps,
               [steam](double t) { return steam->Conducivita(t); });
  RegisterOver("CVapore/CaloreSpecifico", NoLibm(), states,
               [steam](const State& s) { return steam->CaloreSpecifico(s.t, s.ur, s.p); });
  RegisterOver("CVapore/Densita", NoLibm(), states,
               [steam](const State& s) { return steam->Densita(s.t, s.ur, s.p); });
  RegisterOver("CVapore/Viscosita", NoLibm(), states,
               [steam](const State& s) { return steam->Viscosita(s.t, s.ur); });
  RegisterOver("CVapore/ClPresSat", exp1, temps, [steam](double t) { return steam->ClPresSat(t); });
  RegisterOver("CVapore/ClTempSat", log1, pressuresOf(steam),
               [steam](double ps) { return steam->ClTempSat(ps); });
  RegisterOver("CVapore/CaloreLatenteEvap", NoLibm(), temps,
               [steam](double) { return steam->CaloreLatenteEvap(); });
  RegisterOver("CVapore/TempBoll", NoLibm(), temps, [steam](double) { return steam->TempBoll(); });

  CGas* acetone = Keep(std::make_unique<CAcetone>());
  RegisterOver("CAcetone/PesoMolecolare", NoLibm(), temps,
               [acetone](double) { return acetone->PesoMolecolare(); });
  RegisterOver("CAcetone/CaloreSpecifico", NoLibm(), states,
               [acetone](const State& s) { return acetone->CaloreSpecifico(s.t, s.ur, s.p); });
  RegisterOver("CAcetone/ClPresSat", pow1, temps,
               [acetone](double t) { return acetone->ClPresSat(t); });
  RegisterOver("CAcetone/ClTempSat", log1, pressuresOf(acetone),
               [acetone](double ps) { return acetone->ClTempSat(ps); });
  RegisterOver("CAcetone/CaloreLatenteEvap", NoLibm(), temps,
               [acetone](double) { return acetone->CaloreLatenteEvap(); });
  RegisterOver("CAcetone/TempBoll", NoLibm(), temps,
               [acetone](double) { return acetone->TempBoll(); });

  CGas* toluene = Keep(std::make_unique<CToluene>());
  const Floor logExp = Libm({{"floor/log", 1}, {"floor/exp", 1}});
  RegisterOver("CToluene/PesoMolecolare", NoLibm(), temps,
               [toluene](double) { return toluene->PesoMolecolare(); });
  RegisterOver("CToluene/CaloreSpecifico", Libm({{"floor/sinh", 1}, {"floor/cosh", 1}}), states,
               [toluene](const State& s) { return toluene->CaloreSpecifico(s.t, s.ur, s.p); });
  RegisterOver("CToluene/ClPresSat", logExp, temps,
               [toluene](double t) { return toluene->ClPresSat(t); });
  RegisterOver("CToluene/CaloreLatenteEvap", NoLibm(), temps,
               [toluene](double) { return toluene->CaloreLatenteEvap(); });
  RegisterOver("CToluene/TempBoll", NoLibm(), temps,
               [toluene](double) { return toluene->TempBoll(); });

  // The bisection, with the curve evaluations counted on a counting toluene.
  const std::vector<double> pressures = pressuresOf(toluene);
  Counting<CToluene> counting;
  std::vector<Args3> visited;  // temperatures tried, °C
  std::vector<std::size_t> counts;
  for (double ps : pressures) {
    counting.Clear();
    CheckSameBits("CToluene::ClTempSat", counting.ClTempSat(ps), toluene->ClTempSat(ps));
    for (double t : counting.presSat) visited.push_back({t, 0, 0});
    counts.push_back(counting.presSat.size());
  }
  RegisterSolver("CToluene/ClTempSat", "CToluene/ClPresSat@ClTempSat", pressures, counts,
                 [toluene](double ps) { return toluene->ClTempSat(ps); });
  RegisterEvaluation("CToluene/ClPresSat@ClTempSat", logExp, visited,
                     [toluene](const Args3&, double t) { return toluene->ClPresSat(t); });
}

}  // namespace humidgas::bench
