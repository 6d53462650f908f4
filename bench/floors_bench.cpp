// The floors: what the libm calls an operation must make cost by themselves,
// over the arguments the operations pass them at the suite's states, in the
// same loop as every operation.

#include <cmath>
#include <new>

#include "bench/harness.h"
#include "humidgas/vapours/solvents.h"

namespace humidgas::bench {
namespace {

// An override that does nothing: the cost of reaching an operation through
// the virtual table, the floor of operations that make no libm call.
class Bare : public CGas {
 public:
  double Conducivita(double t) override { return t; }
};

}  // namespace

void RegisterFloors() {
  CGas air;
  CAcetone acetone;
  const std::vector<State> states = MakeStates(air);

  std::vector<double> expArgs, logArgs, powArgs, sinhArgs, coshArgs, temps;
  for (const State& s : states) {
    const double ps = air.ClPresSat(s.t);
    expArgs.push_back(std::log(ps * 1000));                           // the water curve's exponent
    logArgs.push_back(ps * s.ur / 100 * 1000);                        // a vapour pressure in Pa
    powArgs.push_back(std::log10(acetone.ClPresSat(s.t) / 0.13596));  // Antoine's
    const double T = s.t + 273.15;
    sinhArgs.push_back(1440.599 / T);  // toluene's specific heat
    coshArgs.push_back(-650.4299 / T);
    temps.push_back(s.t);
  }

  RegisterFloor("floor/exp", expArgs, [](double x) { return std::exp(x); });
  RegisterFloor("floor/log", logArgs, [](double x) { return std::log(x); });
  RegisterFloor("floor/pow10", powArgs, [](double x) { return std::pow(10.0, x); });
  RegisterFloor("floor/sinh", sinhArgs, [](double x) { return std::sinh(x); });
  RegisterFloor("floor/cosh", coshArgs, [](double x) { return std::cosh(x); });
  CGas* bare = Keep(std::make_unique<Bare>());
  RegisterFloor("floor/call", temps, [bare](double t) { return bare->Conducivita(t); });
  RegisterFloor("floor/new+delete", temps, [](double) {
    void* p = ::operator new(sizeof(CGas));
    benchmark::DoNotOptimize(p);
    ::operator delete(p);
    return 0;
  });
}

}  // namespace humidgas::bench
