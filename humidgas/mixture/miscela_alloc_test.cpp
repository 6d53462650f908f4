// An addition that runs out of memory leaves the mixture as it was and frees
// whatever it had made; the sanitizer build's leak checker watches the
// freeing. The global allocation functions of this test program
// (allocation_hooks.cpp) make one allocation fail.
#include <gtest/gtest.h>

#include <new>

#include "humidgas/mixture/miscela.h"
#include "humidgas/testing/allocation_hooks.h"
#include "humidgas/testing/mixture_probe.h"

namespace {

using humidgas::internal::MixtureProbe;

void FailAfter(long grants) { humidgas::internal::FailAllocationAfter(grants); }

TEST(MixtureOutOfMemory, FailedCreationLeavesAnEmptyMixtureEmpty) {
  MixtureProbe m;
  FailAfter(0);
  EXPECT_THROW(m.AddComponent(2, 1.0), std::bad_alloc);
  EXPECT_EQ(m.m_NumComponents, 0);
  EXPECT_EQ(m.m_Components.size(), 5u);
  EXPECT_EQ(m.m_Components[0], nullptr);
  EXPECT_EQ(m.m_pGas, nullptr);
  m.AddComponent(2, 1.0);  // and the next addition works
  EXPECT_EQ(m.m_NumComponents, 1);
}

TEST(MixtureOutOfMemory, FailedGrowthFreesTheNewComponentAndKeepsTheFive) {
  MixtureProbe m;
  const int codes[] = {2, 105, 106, 100, 8};
  for (int code : codes) m.AddComponent(code, 1.0);
  CGas* gas = m.m_pGas;
  const double fraction = gas->m_FrazioneMolare;
  for (long grants : {0L, 1L}) {  // the component itself, then the sixth slot
    SCOPED_TRACE(testing::Message() << grants << " allocations granted");
    FailAfter(grants);
    EXPECT_THROW(m.AddComponent(115, 1.0), std::bad_alloc);
    EXPECT_EQ(m.m_NumComponents, 5);
    EXPECT_EQ(m.m_Components.size(), 5u);
    EXPECT_EQ(m.m_pGas, gas);
    EXPECT_EQ(gas->m_FrazioneMolare, fraction);
    EXPECT_EQ(m.ClPesoTotale(), 5.0);
  }
  m.AddComponent(115, 1.0);
  EXPECT_EQ(m.m_NumComponents, 6);
  EXPECT_EQ(m.GetComponentIDDescr(5), 52240);
}

}  // namespace
