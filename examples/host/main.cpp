// A host program: humid air at 20 °C, 50 % and 1.01325 bar.
#include <cstdio>

#include "humidgas/humidgas.h"

int main() {
  const double t = 20, ur = 50, p = 1.01325;
  CGas air;
  const double x = air.ClUmAss(t, ur, p);
  std::printf("humid air at %g °C, %g %% relative humidity, %g bar (humidgas %s)\n", t, ur, p,
              HUMIDGAS_VERSION_STRING);
  std::printf("  %-22s %12.6f kPa\n", "saturation pressure", air.ClPresSat(t));
  std::printf("  %-22s %12.6f g/kg dry air\n", "absolute humidity", x);
  std::printf("  %-22s %12.1f J/kg dry air\n", "enthalpy", air.ClEntalpia(t, ur, p));
  std::printf("  %-22s %12.4f °C\n", "dew point", air.ClTRug1(t, ur, p));
  std::printf("  %-22s %12.4f °C\n", "wet-bulb temperature", air.ClTBulboUmido(t, ur, p));
  std::printf("  %-22s %12.6f kg/m3\n", "density", air.Densita(t, ur, p));
  std::printf("  %-22s %12.3f J/(kg K)\n", "specific heat", air.CaloreSpecifico(t, ur, p));
  std::printf("  %-22s %12.4e Pa s\n", "viscosity", air.Viscosita(t, ur));
  std::printf("  %-22s %12.6f W/(m K)\n", "conductivity", air.Conducivita(t));
  return 0;
}
