#ifndef HUMIDGAS_CORE_LIQ_H_
#define HUMIDGAS_CORE_LIQ_H_

#include <cstdint>
#include <string>

/// Property record exchanged with the host by value. The four property
/// fields hold -99 (not yet computed) until CGas::Proprieta fills them; the
/// library never reads ID, Name or Extra1..Extra6, it only copies them.
struct liq {
  std::int32_t ID = 0;
  std::wstring Name;
  double CaloreSpecifico = -99;  ///< J/(kg K)
  double Densita = -99;          ///< kg/m3
  double Viscosita = -99;        ///< Pa s
  double Conducivita = -99;      ///< W/(m K)
  double Extra1 = 500;
  double Extra2 = -99;
  double Extra3 = 0.2;
  double Extra4 = 3;
  double Extra5 = 3;
  double Extra6 = 0.5;
};

#endif  // HUMIDGAS_CORE_LIQ_H_
