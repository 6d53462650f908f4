#include "humidgas/request/row.h"

#include <gtest/gtest.h>
