#pragma once
// The responder's generator as the tests compute it on their own: 64-bit arithmetic
// reduced modulo 2^32 by hand, draws as floor(state * n / 2^32) in long double (exact:
// the product has at most 64 bits), and a jump-ahead that finds the state after k steps
// without stepping.
#include <cmath>
#include <cstdint>

namespace corv::testing {

inline uint32_t ReferenceDraw(uint32_t state, uint32_t n) {
  return static_cast<uint32_t>(std::floor(static_cast<long double>(state) * n / 4294967296.0L));
}

class ReferenceRandom {
 public:
  uint32_t Random(uint32_t n) {
    state_ = (state_ * 134775813ull + 1ull) % 4294967296ull;
    return ReferenceDraw(static_cast<uint32_t>(state_), n);
  }
  uint32_t State() const { return static_cast<uint32_t>(state_); }

 private:
  uint64_t state_ = 0;
};

// The state after k steps from 0: the affine map x -> a*x + 1 composed with itself by
// repeated squaring (all its powers commute).
inline uint32_t ReferenceStateAfter(uint64_t k) {
  uint32_t mulTotal = 1, addTotal = 0;
  uint32_t mul = 134775813u, add = 1u;
  while (k > 0) {
    if (k & 1) {
      addTotal = addTotal * mul + add;
      mulTotal = mulTotal * mul;
    }
    add = add * mul + add;
    mul = mul * mul;
    k >>= 1;
  }
  return addTotal;  // the map applied to the start state 0
}

}  // namespace corv::testing
