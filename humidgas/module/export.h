#ifndef HUMIDGAS_MODULE_EXPORT_H_
#define HUMIDGAS_MODULE_EXPORT_H_

// HUMIDGAS_API marks the classes a host links against. The library is built
// with hidden visibility, so everything without it stays internal.
#if defined(_WIN32) && !defined(HUMIDGAS_STATIC)
#  if defined(HUMIDGAS_EXPORTS)
#    define HUMIDGAS_API __declspec(dllexport)
#  else
#    define HUMIDGAS_API __declspec(dllimport)
#  endif
#elif defined(__GNUC__) || defined(__clang__)
#  define HUMIDGAS_API __attribute__((visibility("default")))
#else
#  define HUMIDGAS_API
#endif

#include "humidgas/module/version.h"

#endif  // HUMIDGAS_MODULE_EXPORT_H_
