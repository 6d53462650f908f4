#include "humidgas/mixture/gen_gas.h"

#include <utility>

// m_UserProp starts as a fresh record: every property -99 until the host sets
// one.
CGenGas::CGenGas() { m_IDDescr = 52080; }
CGenGas::CGenGas(const CGenGas& other) = default;
CGenGas& CGenGas::operator=(const CGenGas& other) = default;
CGenGas::~CGenGas() = default;

void CGenGas::SetProperty(liq prop) { m_UserProp = std::move(prop); }

// Every argument is ignored: the record's constants hold at any state, and
// what a user-defined gas cannot know answers 0.
double CGenGas::PesoMolecolare() { return 0; }
double CGenGas::Conducivita(double) { return m_UserProp.Conducivita; }
double CGenGas::CaloreSpecifico(double, double, double) { return m_UserProp.CaloreSpecifico; }
double CGenGas::Densita(double, double, double) { return m_UserProp.Densita; }
double CGenGas::Viscosita(double, double) { return m_UserProp.Viscosita; }
double CGenGas::ClPresSat(double) { return 0; }
double CGenGas::ClTempSat(double) { return 0; }
double CGenGas::CaloreLatenteEvap() { return 0; }
double CGenGas::TempBoll() { return 0; }

liq CGenGas::Proprieta(double, double, double) { return m_UserProp; }
