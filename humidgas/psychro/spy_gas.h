#ifndef HUMIDGAS_PSYCHRO_SPY_GAS_H_
#define HUMIDGAS_PSYCHRO_SPY_GAS_H_

#include <string>
#include <vector>

#include "humidgas/core/gas.h"

// Humid air that records every hook call it receives, by name, and optionally
// answers the dry carrier's specific heat with a constant.
class SpyGas : public CGas {
 public:
  std::vector<std::string> calls;
  double fixedDryCp = 0;  // 0: the humid-air correlation

  double CaloreSpecifico(double t, double ur, double p) override {
    calls.push_back(ur == 0 ? "CaloreSpecifico(dry)" : "CaloreSpecifico");
    if (fixedDryCp != 0 && ur == 0) return fixedDryCp;
    return CGas::CaloreSpecifico(t, ur, p);
  }
  double Densita(double t, double ur, double p) override {
    calls.push_back("Densita");
    return CGas::Densita(t, ur, p);
  }
  double Viscosita(double t, double ur) override {
    calls.push_back("Viscosita");
    return CGas::Viscosita(t, ur);
  }
  double Conducivita(double t) override {
    calls.push_back("Conducivita");
    return CGas::Conducivita(t);
  }
  double ClEntalpia1(double t, double xk, double p) override {
    calls.push_back("ClEntalpia1");
    return CGas::ClEntalpia1(t, xk, p);
  }
  double ClPresSat(double t) override {
    calls.push_back("ClPresSat");
    return CGas::ClPresSat(t);
  }
  double ClUmAss(double t, double ur, double p) override {
    calls.push_back("ClUmAss");
    return CGas::ClUmAss(t, ur, p);
  }
  double ClTRug(double t, double h, double p) override {
    calls.push_back("ClTRug");
    return CGas::ClTRug(t, h, p);
  }
  double ClRappPesi() override {
    calls.push_back("ClRappPesi");
    return CGas::ClRappPesi();
  }

  int Count(const std::string& name) const {
    int n = 0;
    for (const auto& c : calls) n += c == name;
    return n;
  }
};

#endif  // HUMIDGAS_PSYCHRO_SPY_GAS_H_
