#include "accuracy/references.h"

#include <array>
#include <cctype>
#include <cmath>
#include <stdexcept>

namespace humidgas::accuracy {
namespace {

// Solves f(t) = 0 on [lo, hi] by bisection; f(lo) and f(hi) of opposite signs.
template <class F>
double Bisect(F f, double lo, double hi) {
  double flo = f(lo);
  for (int i = 0; i < 200 && hi - lo > 1e-10; ++i) {
    const double mid = 0.5 * (lo + hi);
    const double fmid = f(mid);
    if ((fmid < 0) == (flo < 0)) {
      lo = mid;
      flo = fmid;
    } else {
      hi = mid;
    }
  }
  return 0.5 * (lo + hi);
}

}  // namespace

// --- Water -------------------------------------------------------------------

double WaterSaturationWagnerPruss(double t_k) {
  constexpr double kTc = 647.096, kPc = 22.064e6;
  constexpr std::array<double, 6> a = {-7.85951783, 1.84408259, -11.7866497,
                                       22.6807411,  -15.9618719, 1.80122502};
  const double tau = 1 - t_k / kTc;
  const double sum = a[0] * tau + a[1] * std::pow(tau, 1.5) + a[2] * std::pow(tau, 3) +
                     a[3] * std::pow(tau, 3.5) + a[4] * std::pow(tau, 4) +
                     a[5] * std::pow(tau, 7.5);
  return kPc * std::exp(kTc / t_k * sum);
}

double WaterSaturationMurphyKoop(double t_k) {
  const double lnt = std::log(t_k);
  return std::exp(54.842763 - 6763.22 / t_k - 4.210 * lnt + 0.000367 * t_k +
                  std::tanh(0.0415 * (t_k - 218.8)) *
                      (53.878 - 1331.22 / t_k - 9.44523 * lnt + 0.014025 * t_k));
}

double IceSublimationMurphyKoop(double t_k) {
  return std::exp(9.550426 - 5723.265 / t_k + 3.53068 * std::log(t_k) - 0.00728332 * t_k);
}

// --- Moist air -------------------------------------------------------------

double AshraeSaturationPressure(double t_c) {
  const double t = t_c + kKelvin;
  if (t_c < 0) {
    return std::exp(-5.6745359e3 / t + 6.3925247 - 9.6778430e-3 * t + 6.2215701e-7 * t * t +
                    2.0747825e-9 * t * t * t - 9.4840240e-13 * t * t * t * t +
                    4.1635019 * std::log(t));
  }
  return std::exp(-5.8002206e3 / t + 1.3914993 - 4.8640239e-2 * t + 4.1764768e-5 * t * t -
                  1.4452093e-8 * t * t * t + 6.5459673 * std::log(t));
}

double AshraeHumidityRatio(double pw, double p) { return 0.621945 * pw / (p - pw); }

double AshraeSaturationHumidityRatio(double t_c, double p) {
  return AshraeHumidityRatio(AshraeSaturationPressure(t_c), p);
}

double GreenspanEnhancementFactor(double t_c, double p) {
  // f = exp(alpha (1 - pws / p) + beta (p / pws - 1)), alpha = sum A_i t^i,
  // ln beta = sum B_i t^i, t in °C, with Greenspan's (1976) coefficients A and B.
  constexpr std::array<double, 4> kWaterA = {3.53624e-4, 2.93228e-5, 2.61474e-7, 8.57538e-9};
  constexpr std::array<double, 4> kWaterB = {-1.07588e1, 6.32529e-2, -2.53591e-4, 6.33784e-7};
  constexpr std::array<double, 4> kIceA = {3.64449e-4, 2.93631e-5, 4.88635e-7, 4.36543e-9};
  constexpr std::array<double, 4> kIceB = {-1.07271e1, 7.61989e-2, -1.74771e-4, 2.46721e-6};
  const auto& a = t_c < 0 ? kIceA : kWaterA;
  const auto& b = t_c < 0 ? kIceB : kWaterB;
  double alpha = 0, ln_beta = 0;
  for (int i = 3; i >= 0; --i) {
    alpha = alpha * t_c + a[i];
    ln_beta = ln_beta * t_c + b[i];
  }
  const double pws = AshraeSaturationPressure(t_c);
  return std::exp(alpha * (1 - pws / p) + std::exp(ln_beta) * (p / pws - 1));
}

double AshraeSaturationHumidityRatioEnhanced(double t_c, double p) {
  return AshraeHumidityRatio(GreenspanEnhancementFactor(t_c, p) * AshraeSaturationPressure(t_c),
                             p);
}

const std::vector<TableValue>& AshraeTableSaturationHumidityRatio() {
  static const std::vector<TableValue> kTable = {
      {-20, 0.000637}, {-10, 0.001606}, {0, 0.003789},  {10, 0.007661},
      {20, 0.014758},  {30, 0.027329},  {40, 0.049141}, {50, 0.086858}};
  return kTable;
}

double AshraeEnthalpy(double t_c, double w) { return 1.006 * t_c + w * (2501 + 1.86 * t_c); }

double AshraeDensity(double t_c, double w, double p) {
  const double v = 0.287042 * (t_c + kKelvin) * (1 + 1.607858 * w) / (p / 1000);
  return (1 + w) / v;
}

double AshraeDewPoint(double pw) {
  return Bisect([pw](double t) { return AshraeSaturationPressure(t) - pw; }, -100, 200);
}

double AshraeHumidityRatioFromWetBulb(double t_c, double tw_c, double p) {
  const double ws = AshraeSaturationHumidityRatio(tw_c, p);
  if (tw_c >= 0) {
    return ((2501 - 2.326 * tw_c) * ws - 1.006 * (t_c - tw_c)) /
           (2501 + 1.86 * t_c - 4.186 * tw_c);
  }
  return ((2830 - 0.24 * tw_c) * ws - 1.006 * (t_c - tw_c)) / (2830 + 1.86 * t_c - 2.1 * tw_c);
}

double AshraeWetBulb(double t_c, double w, double p) {
  return Bisect([&](double tw) { return AshraeHumidityRatioFromWetBulb(t_c, tw, p) - w; },
                -100, t_c);
}

// --- Permanent gases -------------------------------------------------------

namespace {

struct Critical {
  double tc, pc, omega;  // K, Pa, -
};

// Poling, Prausnitz & O'Connell, The Properties of Gases and Liquids, 5th ed.
// (2001), Appendix A; air from Lemmon et al. (2000).
Critical CriticalOf(Gas gas) {
  switch (gas) {
    case Gas::kAir: return {132.6312, 3.78502e6, 0.0335};
    case Gas::kNitrogen: return {126.20, 3.398e6, 0.037};
    case Gas::kArgon: return {150.86, 4.898e6, -0.002};
    case Gas::kHydrogen: return {33.19, 1.313e6, -0.216};
    case Gas::kMethane: return {190.56, 4.599e6, 0.011};
  }
  throw std::logic_error("unknown gas");
}

using Nasa9 = std::array<double, 7>;
constexpr Nasa9 kNasaN2 = {2.210371497e4, -3.818461820e2, 6.082738360, -8.530914410e-3,
                           1.384646189e-5, -9.625793620e-9, 2.519705809e-12};
constexpr Nasa9 kNasaO2 = {-3.425563420e4, 4.847000970e2, 1.119010961, 4.293889240e-3,
                           -6.836300520e-7, -2.023372700e-9, 1.039040018e-12};
constexpr Nasa9 kNasaAr = {0, 0, 2.5, 0, 0, 0, 0};
constexpr Nasa9 kNasaH2 = {4.078323210e4, -8.009186040e2, 8.214702010, -1.269714457e-2,
                           1.753605076e-5, -1.202860270e-8, 3.368093490e-12};
constexpr Nasa9 kNasaCH4 = {-1.766850998e5, 2.786181020e3, -1.202577850e1, 3.917619290e-2,
                            -3.619054430e-5, 2.026853043e-8, -4.976705490e-12};

double NasaCpOverR(const Nasa9& a, double t) {
  return a[0] / (t * t) + a[1] / t + a[2] + t * (a[3] + t * (a[4] + t * (a[5] + t * a[6])));
}

// Air of Lemmon et al. (2000): mole fractions of N2, O2, Ar.
constexpr double kAirN2 = 0.7812, kAirO2 = 0.2096, kAirAr = 0.0092;

struct LemmonJacobsenFluid {
  double tc, rhoc, m, eps_k, sigma;
  std::vector<std::array<double, 4>> viscosity;     // N, t, d, l
  std::array<double, 5> conductivity0;              // N1, N2, t2, N3, t3
  std::vector<std::array<double, 4>> conductivity;  // N, t, d, l
};

const LemmonJacobsenFluid& LemmonJacobsenOf(Gas gas) {
  static const LemmonJacobsenFluid kN2{
      126.192, 11.1839, 28.01348, 98.94, 0.3656,
      {{10.72, 0.1, 2, 0}, {0.03989, 0.25, 10, 1}, {0.001208, 3.2, 12, 1}, {-7.402, 0.9, 2, 2},
       {4.620, 0.3, 1, 3}},
      {1.511, 2.117, -1.0, -3.332, -0.7},
      {{8.862, 0.0, 1, 0}, {31.11, 0.03, 2, 0}, {-73.13, 0.2, 3, 1}, {20.03, 0.8, 4, 2},
       {-0.7096, 0.6, 8, 2}, {0.2672, 1.9, 10, 2}}};
  static const LemmonJacobsenFluid kAr{
      150.687, 13.40743, 39.948, 143.2, 0.335,
      {{12.19, 0.42, 1, 0}, {13.99, 0.0, 2, 0}, {0.005027, 0.95, 10, 0}, {-18.93, 0.5, 5, 2},
       {-6.698, 0.9, 1, 4}, {-3.827, 0.8, 2, 4}},
      {0.8158, -0.4320, -0.77, 0.0, -1.0},
      {{13.73, 0.0, 1, 0}, {10.07, 0.0, 2, 0}, {0.7375, 0.0, 4, 0}, {-33.96, 0.8, 5, 2},
       {20.47, 1.2, 6, 2}, {-2.274, 0.8, 9, 2}, {-3.973, 0.5, 1, 4}}};
  static const LemmonJacobsenFluid kAir{
      132.6312, 10.4477, 28.9586, 103.3, 0.360,
      {{10.72, 0.2, 1, 0}, {1.122, 0.05, 4, 0}, {0.002019, 2.4, 9, 0}, {-8.876, 0.6, 1, 1},
       {-0.02916, 3.6, 8, 1}},
      {1.308, 1.405, -1.1, -1.036, -0.3},
      {{8.743, 0.1, 1, 0}, {14.76, 0.0, 2, 0}, {-16.62, 0.5, 3, 2}, {3.793, 2.7, 7, 2},
       {-6.142, 0.3, 7, 2}, {-0.3778, 1.3, 11, 2}}};
  switch (gas) {
    case Gas::kNitrogen: return kN2;
    case Gas::kArgon: return kAr;
    case Gas::kAir: return kAir;
    default: throw std::invalid_argument("Lemmon & Jacobsen cover nitrogen, argon and air only");
  }
}

double ResidualSum(const std::vector<std::array<double, 4>>& terms, double tau, double delta) {
  double sum = 0;
  for (const auto& [n, t, d, l] : terms) {
    const double gamma = l == 0 ? 0 : 1;
    sum += n * std::pow(tau, t) * std::pow(delta, d) * std::exp(-gamma * std::pow(delta, l));
  }
  return sum;
}

double LemmonJacobsenDilute(const LemmonJacobsenFluid& f, double t_k) {
  constexpr std::array<double, 5> b = {0.431, -0.4623, 0.08406, 0.005341, -0.00331};
  const double ln_t = std::log(t_k / f.eps_k);
  double s = 0;
  for (int i = 4; i >= 0; --i) s = s * ln_t + b[i];
  return 0.0266958 * std::sqrt(f.m * t_k) / (f.sigma * f.sigma * std::exp(s));
}

// NASA CEA transport fits (Gordon & McBride, trans.inp; Svehla 1995):
// ln(x) = A ln T + B / T + C / T^2 + D, viscosity in µP, conductivity in µW/(cm K).
double CeaFit(double a, double b, double c, double d, double t) {
  return std::exp(a * std::log(t) + b / t + c / (t * t) + d);
}

double MolarDensity(Gas gas, double t_k, double p) {
  const double z = 1 + SecondVirial(gas, t_k) * p / (kGasConstant * t_k);
  return p / (z * kGasConstant * t_k);  // mol/m3
}

}  // namespace

double MolarMass(Gas gas) {
  switch (gas) {
    case Gas::kAir: return 28.9586;       // Lemmon et al. (2000)
    case Gas::kNitrogen: return 28.01348;  // Lemmon & Jacobsen (2004)
    case Gas::kArgon: return 39.948;
    case Gas::kHydrogen: return 2.01588;  // Muzny et al. (2013)
    case Gas::kMethane: return 16.0428;   // Setzmann & Wagner (1991)
  }
  throw std::logic_error("unknown gas");
}

double SecondVirial(Gas gas, double t_k) {
  const Critical c = CriticalOf(gas);
  const double tr = c.tc / t_k;  // 1 / reduced temperature
  const double f0 = 0.1445 - 0.330 * tr - 0.1385 * tr * tr - 0.0121 * std::pow(tr, 3) -
                    0.000607 * std::pow(tr, 8);
  const double f1 = 0.0637 + 0.331 * tr * tr - 0.423 * std::pow(tr, 3) - 0.008 * std::pow(tr, 8);
  return (f0 + c.omega * f1) * kGasConstant * c.tc / c.pc;
}

double GasDensity(Gas gas, double t_k, double p) {
  return MolarDensity(gas, t_k, p) * MolarMass(gas) / 1000;
}

double IdealGasCpMolar(Gas gas, double t_k) {
  double r = 0;
  switch (gas) {
    case Gas::kAir:
      r = kAirN2 * NasaCpOverR(kNasaN2, t_k) + kAirO2 * NasaCpOverR(kNasaO2, t_k) +
          kAirAr * NasaCpOverR(kNasaAr, t_k);
      break;
    case Gas::kNitrogen: r = NasaCpOverR(kNasaN2, t_k); break;
    case Gas::kArgon: r = NasaCpOverR(kNasaAr, t_k); break;
    case Gas::kHydrogen: r = NasaCpOverR(kNasaH2, t_k); break;
    case Gas::kMethane: r = NasaCpOverR(kNasaCH4, t_k); break;
  }
  return r * kGasConstant;
}

double GasCp(Gas gas, double t_k, double p) {
  constexpr double h = 0.5;
  const double b2 = (SecondVirial(gas, t_k + h) - 2 * SecondVirial(gas, t_k) +
                     SecondVirial(gas, t_k - h)) / (h * h);
  return (IdealGasCpMolar(gas, t_k) - p * t_k * b2) / (MolarMass(gas) / 1000);
}

double LemmonJacobsenViscosity(Gas gas, double t_k, double rho_mol) {
  const LemmonJacobsenFluid& f = LemmonJacobsenOf(gas);
  return LemmonJacobsenDilute(f, t_k) + ResidualSum(f.viscosity, f.tc / t_k, rho_mol / f.rhoc);
}

double LemmonJacobsenConductivity(Gas gas, double t_k, double rho_mol) {
  const LemmonJacobsenFluid& f = LemmonJacobsenOf(gas);
  const double tau = f.tc / t_k;
  const auto& [n1, n2, t2, n3, t3] = f.conductivity0;
  const double dilute =
      n1 * LemmonJacobsenDilute(f, t_k) + n2 * std::pow(tau, t2) + n3 * std::pow(tau, t3);
  return dilute + ResidualSum(f.conductivity, tau, rho_mol / f.rhoc);
}

double MuznyHydrogenViscosity(double t_k, double rho_mol) {
  constexpr std::array<double, 5> a = {2.09630e-1, -4.55274e-1, 1.43602e-1, -3.35325e-2,
                                       2.76981e-3};
  constexpr std::array<double, 7> b = {-0.1870, 2.4871, 3.7151, -11.0972, 9.0965, -3.8292, 0.5166};
  constexpr double kSigma = 0.297, kEpsK = 30.41, kM = 2.01588, kAvogadro = 6.02214076e23;
  const double ts = t_k / kEpsK;
  const double ln_t = std::log(ts);
  double s = 0;
  for (int i = 4; i >= 0; --i) s = s * ln_t + a[i];
  const double eta0 = 0.021357 * std::sqrt(kM * t_k) / (kSigma * kSigma * std::exp(s));
  double bstar = 0;
  for (int i = 0; i < 7; ++i) bstar += b[i] * std::pow(ts, -i);
  const double b_eta = kAvogadro * std::pow(kSigma * 1e-9, 3) * bstar;  // m3/mol
  return eta0 * (1 + b_eta * rho_mol);
}

double AssaelHydrogenConductivity(double t_k, double rho) {
  constexpr std::array<double, 7> a1 = {-3.40976e-1, 4.58820,    -1.45080,  3.26394e-1,
                                        3.16939e-3,  1.90592e-4, -1.13900e-6};
  constexpr std::array<double, 4> a2 = {1.38497e2, -2.21878e1, 4.57151, 1.0};
  constexpr std::array<double, 5> b1 = {3.63081e-2, -2.07629e-2, 3.14810e-2, -1.43097e-2,
                                        1.74980e-3};
  constexpr std::array<double, 5> b2 = {1.83370e-3, -8.86716e-3, 1.58260e-2, -1.06283e-2,
                                        2.80673e-3};
  const double tr = t_k / 33.145;
  double num = 0, den = 0;
  for (int i = 6; i >= 0; --i) num = num * tr + a1[i];
  for (int i = 3; i >= 0; --i) den = den * tr + a2[i];
  const double rr = rho / 31.262;
  double excess = 0;
  for (int i = 0; i < 5; ++i) excess += (b1[i] + b2[i] * tr) * std::pow(rr, i + 1);
  return num / den + excess;
}

double GasViscosity(Gas gas, double t_k, double p) {
  switch (gas) {
    case Gas::kHydrogen: return MuznyHydrogenViscosity(t_k, MolarDensity(gas, t_k, p)) * 1e-6;
    case Gas::kMethane:
      return CeaFit(0.57643622, -0.93704079e2, 0.86992395e3, 0.17333347e1, t_k) * 1e-7;
    default:
      return LemmonJacobsenViscosity(gas, t_k, MolarDensity(gas, t_k, p) / 1000) * 1e-6;
  }
}

double GasConductivity(Gas gas, double t_k, double p) {
  switch (gas) {
    case Gas::kHydrogen: return AssaelHydrogenConductivity(t_k, GasDensity(gas, t_k, p));
    case Gas::kMethane:
      return CeaFit(0.10238177e1, -0.31092375e3, 0.32944309e5, 0.67787437, t_k) * 1e-4;
    default:
      return LemmonJacobsenConductivity(gas, t_k, MolarDensity(gas, t_k, p) / 1000) * 1e-3;
  }
}

const char* GasViscositySource(Gas gas) {
  switch (gas) {
    case Gas::kHydrogen: return "Muzny et al. (2013)";
    case Gas::kMethane: return "NASA CEA fit (Svehla 1995)";
    default: return "Lemmon & Jacobsen (2004)";
  }
}

const char* GasConductivitySource(Gas gas) {
  switch (gas) {
    case Gas::kHydrogen: return "Assael et al. (2011)";
    case Gas::kMethane: return "NASA CEA fit (Svehla 1995)";
    default: return "Lemmon & Jacobsen (2004)";
  }
}

// --- Solvents -------------------------------------------------------------

double FormulaMass(const std::string& formula) {
  double mass = 0;
  std::size_t i = 0;
  while (i < formula.size()) {
    if (!std::isupper(static_cast<unsigned char>(formula[i])))
      throw std::invalid_argument("formula: element symbol expected in " + formula);
    std::string symbol(1, formula[i++]);
    if (i < formula.size() && std::islower(static_cast<unsigned char>(formula[i])))
      symbol += formula[i++];
    int count = 0;
    while (i < formula.size() && std::isdigit(static_cast<unsigned char>(formula[i])))
      count = count * 10 + (formula[i++] - '0');
    if (count == 0) count = 1;
    double w = 0;
    // IUPAC 2013 conventional atomic weights.
    if (symbol == "H") w = 1.008;
    else if (symbol == "C") w = 12.011;
    else if (symbol == "N") w = 14.007;
    else if (symbol == "O") w = 15.999;
    else if (symbol == "Cl") w = 35.45;
    else throw std::invalid_argument("formula: no atomic weight held for " + symbol);
    mass += count * w;
  }
  return mass;
}

double Antoine::Pressure(double t_k) const {
  return natural ? std::exp(a - b / (t_k + c)) : 1e5 * std::pow(10.0, a - b / (t_k + c));
}

double SolventReference::Pressure(double t_k) const {
  return upper.t_max > 0 && t_k > antoine.t_max ? upper.Pressure(t_k) : antoine.Pressure(t_k);
}

double HumidityRatio(double m_vapour, double m_carrier, double pv, double p) {
  return m_vapour / m_carrier * pv / (p - pv);
}

const std::vector<SolventReference>& Solvents() {
  // Melting and normal boiling points and enthalpies of vaporization at the
  // boiling point: CRC Handbook of Chemistry and Physics (Haynes, ed.), the
  // tables "Physical constants of organic compounds" and "Enthalpy of
  // vaporization". Antoine constants, each with the range its source states:
  // NIST Chemistry WebBook (SRD 69), phase-change data; Poling, Prausnitz &
  // O'Connell (2001), appendix A (given there for p in Pa: A here is theirs
  // less 5); Landolt-Börnstein IV/20 (Dykyj et al.), in the ln(p/Pa) form.
  // For toluene the WebBook's two sets: 273-323 K, then 308.52-384.66 K.
  static const std::vector<SolventReference> kAll = {
      {"solvent-ethyl-acetate", "ethyl acetate", "C4H8O2", -83.8, 77.11, 31.94,
       {4.22809, 1245.702, -55.189, 288.73, 348.98}, "NIST WebBook (288.73-348.98 K)", ""},
      {"solvent-dimethylformamide", "dimethylformamide", "C3H7NO", -60.48, 153.0, 0,
       {3.93068, 1337.716, -82.648, 303.0, 363.0}, "NIST WebBook (303-363 K)", ""},
      {"solvent-methyl-acetate", "methyl acetate", "C3H6O2", -98.25, 56.87, 30.32,
       {4.18621, 1156.43, -53.46, 249.9, 351.11}, "Poling et al. (2001) (249.9-351.11 K)", ""},
      {"solvent-methanol", "methanol", "CH4O", -97.53, 64.6, 35.21,
       {5.20409, 1581.341, -33.50, 288.1, 356.83}, "NIST WebBook (288.1-356.83 K)", ""},
      {"solvent-ethanol", "ethanol", "C2H6O", -114.14, 78.29, 38.56,
       {5.24677, 1598.673, -46.424, 292.77, 366.63}, "NIST WebBook (292.77-366.63 K)", ""},
      {"solvent-acetone", "acetone", "C3H6O", -94.7, 56.05, 29.10,
       {4.42448, 1312.253, -32.445, 259.16, 507.60}, "NIST WebBook (259.16-507.60 K)", ""},
      {"solvent-perchloroethylene", "perchloroethylene", "C2Cl4", -22.3, 121.3, 34.68,
       {20.989145337634433, 3211.742396282001, -54.787, 310.0, 393.0, true},
       "Landolt-Börnstein IV/20 (310-393 K)", ""},
      {"solvent-dichloromethane", "dichloromethane", "CH2Cl2", -97.2, 40.0, 28.06,
       {4.53691, 1327.016, -20.474, 233.0, 313.0}, "NIST WebBook (233-313 K)", ""},
      {"solvent-xylene", "xylene", "C8H10", 13.25, 138.23, 35.67,
       {4.14553, 1474.403, -55.377, 286.43, 452.29}, "NIST WebBook (286.43-452.29 K)",
       "taken as p-xylene"},
      {"solvent-trichloroethylene", "trichloroethylene", "C2HCl3", -84.7, 87.21, 31.40,
       {21.354957031358396, 3177.866764393873, -36.672, 229.0, 369.0, true},
       "Landolt-Börnstein IV/20 (229-369 K)", ""},
      {"solvent-decalin", "decalin", "C10H18", -30.4, 187.3, 40.20,
       {3.98171, 1564.683, -66.891, 342.33, 492.0}, "Poling et al. (2001) (342.33-492 K)",
       "taken as trans-decalin (cis boils at 195.8 °C)"},
      {"solvent-pentane", "pentane", "C5H12", -129.67, 36.06, 25.79,
       {3.9892, 1070.617, -40.454, 268.8, 341.37}, "NIST WebBook (268.8-341.37 K)", ""},
      {"solvent-heptane", "heptane", "C7H16", -90.55, 98.4, 31.77,
       {4.02832, 1268.636, -56.199, 299.07, 372.43}, "NIST WebBook (299.07-372.43 K)", ""},
      {"solvent-toluene", "toluene", "C7H8", -94.95, 110.63, 33.18,
       {4.14157, 1377.578, -50.507, 273.0, 323.0},
       "NIST WebBook (273-323 K, then 308.52-384.66 K)", "",
       {4.07827, 1343.943, -53.773, 308.52, 384.66}},
      {"solvent-isopropanol", "isopropanol", "C3H8O", -89.5, 82.3, 39.85,
       {4.8610, 1357.427, -75.814, 329.92, 362.41}, "NIST WebBook (329.92-362.41 K)", ""},
  };
  return kAll;
}

LatentHeatAt25C SolventLatentHeat25C(const SolventReference& r) {
  // CRC Handbook of Chemistry and Physics, "Enthalpy of vaporization", the
  // column at 25 °C; trans-decalin's from the NIST WebBook (Speros & Rossini,
  // 1960), which the Handbook does not list.
  static const struct {
    const char* anchor;
    LatentHeatAt25C at_25C;
  } kAt25C[] = {
      {"solvent-ethyl-acetate", {35.60, "CRC Handbook: 35.60 kJ/mol"}},
      {"solvent-dimethylformamide", {46.89, "CRC Handbook: 46.89 kJ/mol"}},
      {"solvent-methyl-acetate", {32.29, "CRC Handbook: 32.29 kJ/mol"}},
      {"solvent-methanol", {37.43, "CRC Handbook: 37.43 kJ/mol"}},
      {"solvent-ethanol", {42.32, "CRC Handbook: 42.32 kJ/mol"}},
      {"solvent-acetone", {30.99, "CRC Handbook: 30.99 kJ/mol"}},
      {"solvent-perchloroethylene", {39.68, "CRC Handbook: 39.68 kJ/mol"}},
      {"solvent-dichloromethane", {28.82, "CRC Handbook: 28.82 kJ/mol"}},
      {"solvent-xylene", {42.40, "CRC Handbook: 42.40 kJ/mol (p-xylene)"}},
      {"solvent-trichloroethylene", {34.54, "CRC Handbook: 34.54 kJ/mol"}},
      {"solvent-decalin",
       {48.5, "NIST WebBook: 48.5 kJ/mol (trans-decalin, Speros & Rossini 1960)"}},
      {"solvent-pentane", {26.43, "CRC Handbook: 26.43 kJ/mol"}},
      {"solvent-heptane", {36.57, "CRC Handbook: 36.57 kJ/mol"}},
      {"solvent-toluene", {38.01, "CRC Handbook: 38.01 kJ/mol"}},
      {"solvent-isopropanol", {45.39, "CRC Handbook: 45.39 kJ/mol"}},
  };
  for (const auto& row : kAt25C)
    if (std::string(row.anchor) == r.anchor) return row.at_25C;
  throw std::invalid_argument(std::string("no latent heat at 25 °C held for ") + r.name);
}

double WatsonLatentHeat(double l1, double t1_k, double t2_k, double tc_k) {
  return l1 * std::pow((1 - t2_k / tc_k) / (1 - t1_k / tc_k), 0.38);
}

}  // namespace humidgas::accuracy
