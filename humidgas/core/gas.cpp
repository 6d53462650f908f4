#include "humidgas/core/gas.h"

CGas::CGas() : m_IDDescr(52010) {}
CGas::CGas(const CGas& other) = default;
CGas& CGas::operator=(const CGas& other) = default;
CGas::~CGas() = default;

double CGas::PesoMolecolare() { return 29.8; }
double CGas::ClTempSat(double) { return humidgas::kNotAvailable; }
double CGas::CaloreLatenteEvap() { return humidgas::kNotAvailable; }
double CGas::TempBoll() { return 100; }

liq CGas::Proprieta(double t, double ur, double p) {
  m_Prop.Viscosita = Viscosita(t, ur);
  m_Prop.Conducivita = Conducivita(t);
  m_Prop.CaloreSpecifico = CaloreSpecifico(t, ur, p);
  m_Prop.Densita = Densita(t, ur, p);
  return m_Prop;
}
