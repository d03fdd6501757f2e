// The Baillie–PSW test for n above 2^32, past trial division: a strong test
// to base 2 and a strong Lucas test with Selfridge's parameters, their two
// chains of products run side by side in Montgomery arithmetic.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>

#include "primality/base_2_chain.hpp"
#include "primality/chain_bits.hpp"
#include "primality/lucas_chain.hpp"
#include "primality/montgomery.hpp"

namespace primality {

// How the two chains share the processor. Nearly every composite that
// reaches them ends with the base-2 chain, and every prime needs both. Alone,
// a step of either chain costs its path: about 11.5 cycles for the base-2
// chain and 13 for the Lucas chain, measured on an AMD Zen 5. But the
// processor keeps about two chains of products at their own pace, not three:
// two independent base-2 chains take 12.9 cycles a step, three take 17.5,
// and a step of both chains here step for step, three reductions at once,
// about 15. With 3
// Lucas steps beside every 4 base-2 steps, the base-2 chain keeps nearly its
// own pace, and a prime's Lucas chain ends alone for the bits left over.
// Measured with 1:1, 6:5, 5:4, 4:3, 3:2 and 2:1: with 4:3, composites with
// no small factor cost about 15% less than with c4fb937's step-for-step
// loop, and primes of 40 to 64 bits 1–4% less; 3:2 and 2:1 take more from
// the primes (3–10%) than they give the composites (2–6%), and 5:4 gives the
// composites less. Both chains start at once: with 6 or 3 base-2 steps
// alone first, as the step-for-step loop had, primes take 2–4% longer and
// composites no less.
inline constexpr int joint_base_2_steps = 4;
inline constexpr int joint_lucas_steps = 3;
static_assert(joint_lucas_steps <= joint_base_2_steps);

// Both chains under way: the base-2 chain's value and the bits of d it has
// still to take in, and the Lucas chain's values and what differ_word says
// of the bits of h it has still to take in, each from the top of a word.
struct chains {
  signed_value x;
  std::uint64_t d_word;
  lucas_values y;
  std::uint64_t h_word;
};

// Takes in `groups` times joint_base_2_steps bits of d and, beside them,
// joint_lucas_steps bits of h.
inline chains joint_steps(const montgomery& m, const lucas_parameters& c, chains s, int groups) {
  for (; groups > 0; --groups) {
    for (int k = 0; k < joint_base_2_steps; ++k, s.d_word <<= 1) {
      s.x = base_2_step(m, s.x, top_mask(s.d_word));
      if (k < joint_lucas_steps) {
        s.y = lucas_step(m, c, s.y, s.h_word);
        s.h_word <<= 1;
      }
    }
  }
  return s;
}

// Baillie–PSW: whether n is a strong probable prime to base 2 and a strong
// Lucas probable prime with Selfridge's parameters. No composite below 2^64
// is both (Baillie, Fiori and Wagstaff, Math. Comp. 90 (2021), checked
// against Feitsma and Galway's list of every base-2 strong pseudoprime below
// 2^64). Needs n odd, above 2^32 and with no prime factor below the trial
// bound.
inline bool is_baillie_psw_probable_prime(std::uint64_t n) {
  const montgomery m = make_montgomery(n);
  const exponent e2 = split_powers_of_2(n - 1);
  // The head comes first, so that no misprediction in the search for D
  // takes back its division.
  const base_2_start head = start_base_2_chain(m, e2.d);
  int i = head.bits;  // the bits of d still to take in
  const std::optional<lucas_test> lucas = prepare_lucas_test(m);
  if (!lucas) return false;
  const lucas_parameters& c = lucas->c;
  int j = static_cast<int>(std::bit_width(lucas->h));  // the bits of h still to take in
  chains s{{head.x, 0}, head.word, start_lucas_values(c), differ_word(lucas->h, j)};
  const int groups = std::min(i / joint_base_2_steps, j / joint_lucas_steps);
  s = joint_steps(m, c, s, groups);
  i -= groups * joint_base_2_steps;
  j -= groups * joint_lucas_steps;
  s.x = base_2_steps(m, s.x, s.d_word, i);
  // Nearly every composite ends here, without the rest of the Lucas chain.
  if (!ends_strong_test(m, settle(m, s.x), e2.s)) return false;
  return ends_lucas_test(m, c, lucas_steps(m, c, s.y, s.h_word, j), lucas->s);
}

}  // namespace primality
