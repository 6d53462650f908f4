// The operations nitrogen (CAzoto) answers with its own bodies, reached
// through a CGas*.

#include "bench/harness.h"
#include "humidgas/carriers/carriers.h"

namespace humidgas::bench {

void RegisterCarrier() {
  CGas* n2 = Keep(std::make_unique<CAzoto>());
  const std::vector<State> states = MakeStates(*n2);  // the water curve
  const Floor exp1 = Libm({{"floor/exp", 1}});
  std::vector<double> temps;
  for (const State& s : states) temps.push_back(s.t);

  RegisterOver("CAzoto/PesoMolecolare", NoLibm(), temps,
               [n2](double) { return n2->PesoMolecolare(); });
  RegisterOver("CAzoto/Conducivita", NoLibm(), temps,
               [n2](double t) { return n2->Conducivita(t); });
  RegisterOver("CAzoto/CaloreSpecifico", exp1, states,
               [n2](const State& s) { return n2->CaloreSpecifico(s.t, s.ur, s.p); });
  RegisterOver("CAzoto/Densita", exp1, states,
               [n2](const State& s) { return n2->Densita(s.t, s.ur, s.p); });
  RegisterOver("CAzoto/Viscosita", NoLibm(), states,
               [n2](const State& s) { return n2->Viscosita(s.t, s.ur); });
  RegisterOver("CAzoto/ClUmAss", exp1, states,
               [n2](const State& s) { return n2->ClUmAss(s.t, s.ur, s.p); });
  RegisterOver("CAzoto/ClRappPesi", NoLibm(), temps, [n2](double) { return n2->ClRappPesi(); });
}

}  // namespace humidgas::bench
