#ifndef HUMIDGAS_HUMIDGAS_H_
#define HUMIDGAS_HUMIDGAS_H_

// Every exported class of the library, and the engineering API over them.
#include "humidgas/module/export.h"
#include "humidgas/core/liq.h"
#include "humidgas/core/sentinels.h"
#include "humidgas/core/gas.h"
#include "humidgas/carriers/carriers.h"
#include "humidgas/vapours/vapore.h"
#include "humidgas/vapours/solvents.h"
#include "humidgas/mixture/gen_gas.h"
#include "humidgas/mixture/miscela.h"
#include "humidgas/api/status.h"
#include "humidgas/api/substances.h"
#include "humidgas/api/ranges.h"
#include "humidgas/api/gas.h"
#include "humidgas/api/ice.h"
#include "humidgas/process/steps.h"
#include "humidgas/batch/batch.h"
#include "humidgas/record/record.h"

#endif  // HUMIDGAS_HUMIDGAS_H_
