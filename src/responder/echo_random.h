#pragma once
// The responder's random draws: a linear congruential generator whose state starts at
// 0 and is never seeded from the clock, so that two runs fed the same datagrams make
// the same decisions (which datagrams are dropped, which delayed and by how much).
// A lab that compares runs relies on that.
//
// One thread at a time (the receiving thread).
#include <cstdint>

namespace corv {

class EchoRandom {
 public:
  static constexpr uint32_t kMultiplier = 134775813u;

  // An integer in 0 .. n-1 (0 for n = 0): the state advances first (also for n = 0),
  // then the draw is the upper 32 bits of the 64-bit product state * n.
  uint32_t Random(uint32_t n) {
    state_ = state_ * kMultiplier + 1u;  // modulo 2^32 by the type
    return static_cast<uint32_t>((static_cast<uint64_t>(state_) * n) >> 32);
  }

  uint32_t State() const { return state_; }

 private:
  uint32_t state_ = 0;
};

}  // namespace corv
