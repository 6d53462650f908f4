#ifndef HUMIDGAS_CORE_GAS_H_
#define HUMIDGAS_CORE_GAS_H_

#include <cstdint>
#include <string>

#include "humidgas/core/liq.h"
#include "humidgas/core/sentinels.h"
#include "humidgas/module/export.h"

/// A gas component: by itself humid air (dry air carrying water vapour).
///
/// Every other component derives from it directly and changes the physics
/// only by overriding virtual operations; the psychrometric operations are
/// written once here and reach the substance through the virtual hooks
/// ClPresSat, ClRappPesi, CaloreSpecifico(t, 0, p), ClUmAss, ClEntalpia1,
/// ClTRug and PesoMolecolare, always through the object's own virtual table.
///
/// Units everywhere: t in °C, ur in % of saturation, p (total) in bar,
/// saturation and partial pressures in kPa, absolute humidity in g per kg of
/// dry carrier, enthalpy in J per kg of dry carrier, molecular weight in
/// kg/kmol, density kg/m3, specific heat J/(kg K), viscosity Pa s,
/// conductivity W/(m K), latent heat J/kg.
///
/// Sentinels (humidgas/core/sentinels.h), compared for equality by callers:
/// -99 kNotAvailable (or a relative humidity out of range), -999
/// kNoPhysicalState for the arguments, -100 kNoDewPoint (practically no
/// vapour).
///
/// Errors: no operation throws; a request without an answer returns a
/// sentinel. The only exception of the classes is std::invalid_argument from
/// CMiscela::GetComponentIDDescr and GetComponentName for an empty slot.
///
/// Threads: Proprieta writes the object's m_Prop, so two threads calling it
/// on one object race; give each thread its own object, or guard the calls.
/// Every other operation writes nothing, of the object or of the library, and
/// may be called on one shared object from any number of threads at once (as
/// long as no thread changes the object meanwhile: assignment, a mixture's
/// AddComponent, a host writing its public fields). Distinct objects share
/// no state.
///
/// The order of the virtual operations is the virtual table's and is part of
/// the binary interface: never reorder them or add new ones.
class HUMIDGAS_API CGas {
 public:
  CGas();
  CGas(const CGas& other);
  CGas& operator=(const CGas& other);

  /// Molecular weight, kg/kmol (29.8 for air).
  virtual double PesoMolecolare();
  virtual ~CGas();
  /// Thermal conductivity of the dry carrier at `t` °C, W/(m K).
  virtual double Conducivita(double t);
  /// Specific heat of the moist gas at `t` °C, `ur` %, `p` bar, J/(kg K);
  /// with ur exactly 0 the dry carrier's.
  virtual double CaloreSpecifico(double t, double ur, double p);
  /// Density of the moist gas at `t` °C, `ur` %, `p` bar, kg/m3; -999 when
  /// the absolute humidity comes back negative (no physical state).
  virtual double Densita(double t, double ur, double p);
  /// Dynamic viscosity of the dry carrier at `t` °C, Pa s; `ur` is unused.
  virtual double Viscosita(double t, double ur);
  /// Enthalpy at `t` °C of a gas holding `xk` kg of vapour per kg of dry
  /// carrier (kg/kg, not g/kg), at `p` bar; J per kg of dry carrier, zero for
  /// the dry carrier at 0 °C.
  virtual double ClEntalpia1(double t, double xk, double p);
  /// Saturation pressure of the vapour at `t` °C, kPa.
  virtual double ClPresSat(double t);
  /// Saturation temperature of the vapour at `ps` kPa, °C; -99 for humid air.
  virtual double ClTempSat(double ps);
  /// Absolute humidity at `t` °C, `ur` %, `p` bar, g per kg of dry carrier.
  /// 0 when ur is exactly 0, -99 when ur < 0; above 100 % the saturation
  /// humidity.
  virtual double ClUmAss(double t, double ur, double p);
  /// Dew point, °C, of a gas at `t` °C with enthalpy `h` J/kg at `p` bar;
  /// -100 when it holds practically no vapour.
  virtual double ClTRug(double t, double h, double p);
  /// Latent heat of evaporation of the vapour, J/kg; -99 for humid air.
  virtual double CaloreLatenteEvap();
  /// Relative humidity, %, of a gas at `t` °C holding enthalpy `h` J/kg at
  /// `p` bar (enthalpy first). 0 when h is exactly 0; not clamped.
  virtual double ClUm(double h, double t, double p);
  /// Normal boiling temperature of the vapour, °C.
  virtual double TempBoll();
  /// Ratio of the vapour's molecular weight to the carrier's (0.622).
  virtual double ClRappPesi();
  /// Fills m_Prop with Viscosita, Conducivita, CaloreSpecifico and Densita
  /// at (`t` °C, `ur` %, `p` bar), in that order, and returns a copy of it.
  /// The one operation that writes the object: not for concurrent calls on
  /// one object.
  virtual liq Proprieta(double t, double ur, double p);

  /// Enthalpy, J/kg, of a gas at `t` °C, `ur` %, `p` bar. A -99 humidity is
  /// not caught and gives a large negative enthalpy.
  double ClEntalpia(double t, double ur, double p);
  /// Enthalpy, J/kg, of a gas at `t` °C whose dew point is `td` °C, at `p` bar.
  double ClEntalpia2(double t, double td, double p);
  /// Dew point, °C, of a gas at `t` °C, `ur` %, `p` bar; -100 when it holds
  /// practically no vapour (ur of 0, or a humidity rejected with -99).
  double ClTRug1(double t, double ur, double p);
  /// Absolute humidity, g/kg, of a gas at dry bulb `t` °C whose wet-bulb
  /// temperature is `tw` °C, at `p` bar (wet bulb first); -999 when the total
  /// pressure is below the saturation pressure at tw. The psychrometer
  /// constants are those of water in air whatever the component.
  double ClUmSpec(double tw, double t, double p);
  /// Relative humidity, %, of a gas at `t` °C holding `x` g/kg at `p` bar;
  /// not clamped to 0..100.
  double ClUmRel(double t, double x, double p);
  /// Temperature, °C, at which a gas whose absolute humidity runs linearly
  /// from `x1` g/kg at `t1` °C to `x2` g/kg at `t2` °C (t1 != t2) has the
  /// enthalpy `h` J/kg at `p` bar; the line is cut at saturation. Bisection
  /// from -60 °C to 30 K above the warmer state, within 5 J/kg or 1e-5 K.
  double ClTEnt(double h, double t1, double t2, double x1, double x2, double p);
  /// Temperature, °C, between `tlo` and `thi` at which a gas at `ur` % has
  /// the enthalpy `h` J/kg at `p` bar. Bisection within 50 J/kg or 1e-3 K;
  /// a root outside the bounds gives the nearer bound.
  double ClTEntUm(double h, double ur, double tlo, double thi, double p);
  /// Wet-bulb temperature, °C, of a gas at `t` °C, `ur` %, `p` bar, searched
  /// between -30 °C and t; 0 when ur is exactly 0, -99 when ClUmAss rejects ur.
  double ClTBulboUmido(double t, double ur, double p);

  // Public: a mixture writes the three mixture fields on any component, and
  // hosts read them.
  double m_Riservato1 = 0;  ///< reserved: only copied
  double m_Riservato2 = 0;  ///< reserved: only copied
  double m_Riservato3 = 0;  ///< reserved: only copied
  double m_Riservato4 = 0;  ///< reserved: only copied
  double m_FrazioneMolare = 0;  ///< mole fraction inside a mixture
  double m_Peso = 0;            ///< amount by weight inside a mixture
  double m_Moli = 0;            ///< m_Peso / PesoMolecolare()
  std::int32_t m_IDDescr;       ///< number of the host's description text
  std::wstring m_Name;          ///< never assigned by the library
  liq m_Prop;                   ///< snapshot filled by Proprieta
};

#endif  // HUMIDGAS_CORE_GAS_H_
