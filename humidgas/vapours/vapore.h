#ifndef HUMIDGAS_VAPOURS_VAPORE_H_
#define HUMIDGAS_VAPOURS_VAPORE_H_

#include "humidgas/core/gas.h"

/// Steam as the condensable component of a mixture (description number
/// 52130, code 106). Its curve is the water curve of CGas; its transport and
/// caloric properties are short polynomials in t (°C). The relative-humidity
/// arguments are accepted and ignored.
class HUMIDGAS_API CVapore : public CGas {
 public:
  CVapore();
  CVapore(const CVapore& other);
  CVapore& operator=(const CVapore& other);
  ~CVapore() override;

  double PesoMolecolare() override;
  double Conducivita(double t) override;
  double CaloreSpecifico(double t, double ur, double p) override;
  /// Ideal-gas density of steam at `t` °C and `p` bar, kg/m3.
  double Densita(double t, double ur, double p) override;
  double Viscosita(double t, double ur) override;
  double ClPresSat(double t) override;
  /// Inverse water curve: saturation temperature, °C, at `ps` kPa.
  double ClTempSat(double ps) override;
  double CaloreLatenteEvap() override;
  double TempBoll() override;
};

#endif  // HUMIDGAS_VAPOURS_VAPORE_H_
