#ifndef HUMIDGAS_CORE_LIQ_H_
#define HUMIDGAS_CORE_LIQ_H_

#include <cstdint>
#include <string>

#include "humidgas/core/sentinels.h"

/// Property record exchanged with the host by value. The four property
/// fields hold -99 (not yet computed) until CGas::Proprieta fills them; the
/// library never reads ID, Name or Extra1..Extra6, it only copies them.
struct liq {
  std::int32_t ID = 0;
  std::wstring Name;
  double CaloreSpecifico = humidgas::kNotAvailable;  ///< J/(kg K)
  double Densita = humidgas::kNotAvailable;          ///< kg/m3
  double Viscosita = humidgas::kNotAvailable;        ///< Pa s
  double Conducivita = humidgas::kNotAvailable;      ///< W/(m K)
  double Extra1 = 500;
  double Extra2 = humidgas::kNotAvailable;
  double Extra3 = 0.2;
  double Extra4 = 3;
  double Extra5 = 3;
  double Extra6 = 0.5;
};

#endif  // HUMIDGAS_CORE_LIQ_H_
