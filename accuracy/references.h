#ifndef HUMIDGAS_ACCURACY_REFERENCES_H_
#define HUMIDGAS_ACCURACY_REFERENCES_H_

// Independent reference formulations, written from their publications with
// the published coefficients. Nothing here calls the library. Temperatures
// in kelvin unless the name says otherwise; pressures in Pa.

#include <string>
#include <vector>

namespace humidgas::accuracy {

inline constexpr double kKelvin = 273.15;
inline constexpr double kAtmosphere = 101325.0;        // Pa
inline constexpr double kGasConstant = 8.314462618;    // J/(mol K), CODATA 2018

// --- Water ---------------------------------------------------------------

/// Saturation pressure over liquid water, Pa: Wagner & Pruß, J. Phys. Chem.
/// Ref. Data 31 (2002) 387, eq. 2.5 (the IAPWS-95 auxiliary saturation
/// equation), 273.16 K to the critical point 647.096 K.
double WaterSaturationWagnerPruss(double t_k);

/// Saturation pressure over supercooled liquid water, Pa: Murphy & Koop,
/// Q. J. R. Meteorol. Soc. 131 (2005) 1539, eq. 10, 123 K to 332 K.
double WaterSaturationMurphyKoop(double t_k);

/// Sublimation pressure of ice Ih, Pa: Murphy & Koop (2005), eq. 7, above 110 K.
double IceSublimationMurphyKoop(double t_k);

// The sublimation pressure of ice of IAPWS R14-08(2011) is the library's
// own, humidgas::IceSublimationPressure (humidgas/api/ice.h): its frost
// point uses it.

// --- Moist air, ASHRAE Handbook Fundamentals (SI, 2009 onwards) ------------

/// Saturation pressure of water, Pa, of Hyland & Wexler (1983) as the
/// Handbook prints it: eq. 5 over ice below 0 °C, eq. 6 over liquid water
/// from 0 to 200 °C.
double AshraeSaturationPressure(double t_c);
/// Humidity ratio, kg/kg, of vapour at partial pressure `pw` in moist air at
/// total pressure `p` (eq. 20: 0.621945 pw / (p - pw)).
double AshraeHumidityRatio(double pw, double p);
/// Saturation humidity ratio, kg/kg, at `t_c` and `p` Pa (eq. 23, over ice
/// below 0 °C, no enhancement factor).
double AshraeSaturationHumidityRatio(double t_c, double p);
/// Enhancement factor of moist air at `t_c` and `p` Pa: the partial pressure
/// of the vapour at saturation in air over the saturation pressure of the pure
/// phase. Greenspan, J. Res. Natl. Bur. Stand. 80A (1976) 41, a closed fit of
/// the factor from the virial coefficients of moist air: the set over water
/// (0 to 100 °C) from 0 °C up, the set over ice (-100 to 0 °C) below.
double GreenspanEnhancementFactor(double t_c, double p);
/// Saturation humidity ratio, kg/kg, at `t_c` and `p` Pa with the enhancement
/// factor: eq. 23 with f pws for pws, as the Handbook's table 2 has it.
double AshraeSaturationHumidityRatioEnhanced(double t_c, double p);
/// A printed value of a table at `t_c` °C.
struct TableValue {
  double t_c;
  double value;
};
/// The Handbook's table 2 (SI), saturation humidity ratio Ws, kg/kg, at
/// 101.325 kPa as printed, every 10 K from -20 to 50 °C: over ice below 0 °C,
/// with Hyland & Wexler's own enhancement factor.
const std::vector<TableValue>& AshraeTableSaturationHumidityRatio();
/// Specific enthalpy, kJ per kg of dry air (eq. 32: 1.006 t + W (2501 + 1.86 t)).
double AshraeEnthalpy(double t_c, double w);
/// Density of moist air, kg/m3: (1 + W) / v with v from eq. 28,
/// v = 0.287042 (t + 273.15)(1 + 1.607858 W) / p (p in kPa).
double AshraeDensity(double t_c, double w, double p);
/// Dew point (frost point below 0 °C), °C, of vapour at partial pressure
/// `pw` Pa: the saturation equation solved for t.
double AshraeDewPoint(double pw);
/// Thermodynamic wet-bulb temperature, °C, of moist air at `t_c` holding `w`
/// kg/kg at `p` Pa: eq. 33 above freezing, eq. 35 below, solved for t*.
double AshraeWetBulb(double t_c, double w, double p);
/// Humidity ratio, kg/kg, that the psychrometric equation (eq. 33 or 35)
/// gives for dry bulb `t_c` and wet bulb `tw_c` at `p` Pa.
double AshraeHumidityRatioFromWetBulb(double t_c, double tw_c, double p);

// --- Permanent gases at low density ---------------------------------------

enum class Gas { kAir, kNitrogen, kArgon, kHydrogen, kMethane };

/// Molar mass, g/mol.
double MolarMass(Gas gas);
/// Second virial coefficient, m3/mol: Tsonopoulos, AIChE J. 20 (1974) 263,
/// with the critical constants and acentric factors named in the source.
double SecondVirial(Gas gas, double t_k);
/// Density, kg/m3, at `t_k` and `p` Pa from the virial equation Z = 1 + B p / (R T).
double GasDensity(Gas gas, double t_k, double p);
/// Ideal-gas isobaric heat capacity, J/(mol K): NASA Glenn 9-coefficient
/// polynomials, McBride, Zehe & Gordon, NASA/TP-2002-211556, 200-1000 K;
/// air as 0.7812 N2, 0.2096 O2, 0.0092 Ar (Lemmon et al., J. Phys. Chem.
/// Ref. Data 29 (2000) 331).
double IdealGasCpMolar(Gas gas, double t_k);
/// Isobaric heat capacity, J/(kg K), at `p` Pa: the ideal gas plus the
/// second-virial term -p T d2B/dT2.
double GasCp(Gas gas, double t_k, double p);
/// Viscosity, Pa s, at `t_k` and `p` Pa.
double GasViscosity(Gas gas, double t_k, double p);
/// Thermal conductivity, W/(m K), at `t_k` and `p` Pa.
double GasConductivity(Gas gas, double t_k, double p);
/// The short names of the correlations behind GasViscosity and
/// GasConductivity for `gas`: "Lemmon & Jacobsen (2004)".
const char* GasViscositySource(Gas gas);
const char* GasConductivitySource(Gas gas);

/// Lemmon & Jacobsen, Int. J. Thermophys. 25 (2004) 21: viscosity, µPa s,
/// and conductivity, mW/(m K), of nitrogen, argon or air at `t_k` and molar
/// density `rho_mol` mol/dm3 (no critical enhancement).
double LemmonJacobsenViscosity(Gas gas, double t_k, double rho_mol);
double LemmonJacobsenConductivity(Gas gas, double t_k, double rho_mol);
/// Muzny, Huber & Kazakov, J. Chem. Eng. Data 58 (2013) 969: viscosity of
/// normal hydrogen, µPa s, at `t_k` and molar density `rho_mol` mol/m3,
/// zero-density and initial-density terms.
double MuznyHydrogenViscosity(double t_k, double rho_mol);
/// Assael et al., J. Phys. Chem. Ref. Data 40 (2011) 033101: conductivity of
/// normal hydrogen, W/(m K), at `t_k` and density `rho` kg/m3 (no critical
/// enhancement).
double AssaelHydrogenConductivity(double t_k, double rho);

// --- Solvents ---------------------------------------------------------------

/// Molar mass, g/mol, of a formula such as "C2HCl3" from the IUPAC 2013
/// conventional atomic weights of C, H, N, O and Cl.
double FormulaMass(const std::string& formula);

/// log10(p / bar) = A - B / (T / K + C) on Tmin..Tmax K, or with `natural`
/// ln(p / Pa) = A - B / (T / K + C).
struct Antoine {
  double a = 0, b = 0, c = 0;
  double t_min = 0, t_max = 0;
  bool natural = false;
  double Pressure(double t_k) const;  ///< Pa
};

struct SolventReference {
  const char* anchor;     ///< page anchor, "solvent-acetone"
  const char* name;
  const char* formula;
  double melting_c;       ///< °C, CRC Handbook
  double boiling_c;       ///< normal boiling point, °C, CRC Handbook
  double latent_kj_mol;   ///< enthalpy of vaporization at boiling_c, kJ/mol (CRC); 0 if not held
  Antoine antoine;
  const char* antoine_source;
  const char* note;       ///< which compound stands for the name, when it needs saying
  /// A second set of the same source that takes over above antoine.t_max, up
  /// to its own t_max; t_max 0 when the source gives one set only.
  Antoine upper = {};

  /// Pa, from the set whose range holds `t_k` (the first where both do).
  double Pressure(double t_k) const;
  /// The lowest and highest temperatures, K, the constants cover.
  double t_min() const { return antoine.t_min; }
  double t_max() const { return upper.t_max > 0 ? upper.t_max : antoine.t_max; }
};

/// Humidity ratio, kg/kg, of a vapour of molar mass `m_vapour` at partial
/// pressure `pv` in a carrier of molar mass `m_carrier` at total pressure `p`
/// (ideal mixture: m_vapour / m_carrier pv / (p - pv)).
double HumidityRatio(double m_vapour, double m_carrier, double pv, double p);

/// The fifteen solvents, in the order of the mixture codes 100..115.
const std::vector<SolventReference>& Solvents();

/// An enthalpy of vaporization at 25 °C, kJ/mol, with its source.
struct LatentHeatAt25C {
  double kj_mol;
  const char* source;  ///< "CRC Handbook: 30.99 kJ/mol"
};
/// The latent heat at 25 °C of the solvent `r`, where condensers and dryers
/// run; for xylene and decalin the isomer of `r.note`.
LatentHeatAt25C SolventLatentHeat25C(const SolventReference& r);

/// The critical temperature, K, of dimethylformamide (CRC Handbook, "Critical
/// constants of organic compounds"), which carries its latent heat at 25 °C
/// to its boiling point.
inline constexpr double kDimethylformamideCriticalK = 649.6;

/// Watson's relation, Ind. Eng. Chem. 35 (1943) 398: the latent heat at
/// `t2_k` from `l1` at `t1_k`, l2 = l1 ((1 - t2/tc) / (1 - t1/tc))^0.38.
double WatsonLatentHeat(double l1, double t1_k, double t2_k, double tc_k);

/// Latent heat of water, kJ/kg, at 25 °C: IAPWS-95 steam tables.
inline constexpr double kWaterLatentHeat25C = 2441.7;

}  // namespace humidgas::accuracy

#endif  // HUMIDGAS_ACCURACY_REFERENCES_H_
