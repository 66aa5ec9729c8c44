/*
 * Checks the responder's generator against the independent reference generator. Starting from
 * state 0, it must step the same state, draw the same value for every range, including 0 and
 * 4294967295, and keep each draw below n.
 */
#include "responder/echo_random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "responder/reference_random.h"

namespace corv::testing {
namespace {

TEST(EchoRandom, FollowsTheReferenceSequence) {
  EchoRandom random;
  ReferenceRandom reference;
  EXPECT_EQ(random.State(), 0u);
  const std::vector<uint32_t> ranges = {100, 100, 1, 0, 7, 1000, 4294967295u, 100, 2, 65536};
  for (uint64_t step = 1; step <= 20000; ++step) {
    // step % 10 cycles through the ranges, so each edge range is drawn 2000 times over the 20000
    // steps.
    const uint32_t n = ranges[step % ranges.size()];
    const uint32_t r = random.Random(n);
    ASSERT_EQ(r, reference.Random(n)) << "step " << step;
    // ReferenceStateAfter jumps ahead on its own, so drift in the stepped state is caught even
    // when the draws still agree.
    ASSERT_EQ(random.State(), ReferenceStateAfter(step)) << "step " << step;
    if (n > 0) {
      ASSERT_LT(r, n);
    } else {
      ASSERT_EQ(r, 0u);
    }
  }
}

TEST(EchoRandom, FirstDrawsFromZero) {
  // Worked by hand: 0*a+1 = 1, 1*a+1 = 134775814, then 134775814*a+1 mod 2^32.
  EchoRandom random;
  EXPECT_EQ(random.Random(100), 0u);  // 1 * 100 >> 32
  EXPECT_EQ(random.State(), 1u);
  EXPECT_EQ(random.Random(100), 3u);  // 134775814 * 100 = 13477581400; >> 32 = 3
  EXPECT_EQ(random.State(), 134775814u);
  EXPECT_EQ(random.Random(0), 0u);  // n = 0 still advances the state
  EXPECT_EQ(random.State(), static_cast<uint32_t>(134775814ull * 134775813ull + 1));
}

}  // namespace
}  // namespace corv::testing
