// An addition that runs out of memory leaves the mixture as it was and frees
// whatever it had made; the sanitizer build's leak checker watches the
// freeing. The global allocation functions of this test program count down
// to one failing allocation.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "humidgas/mixture/miscela.h"
#include "humidgas/testing/mixture_probe.h"

namespace {
// Allocations still granted before the next one fails; negative: never fail.
long g_grantsBeforeFailure = -1;
}  // namespace

void* operator new(std::size_t size) {
  if (g_grantsBeforeFailure == 0) {
    g_grantsBeforeFailure = -1;
    throw std::bad_alloc();
  }
  if (g_grantsBeforeFailure > 0) --g_grantsBeforeFailure;
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }

namespace {

using humidgas::internal::MixtureProbe;

void FailAfter(long grants) { g_grantsBeforeFailure = grants; }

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
