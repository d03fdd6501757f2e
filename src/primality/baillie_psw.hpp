// The Baillie–PSW test for n above 2^32, past trial division: a strong test
// to base 2 and a strong Lucas test with Selfridge's parameters, their two
// chains of products run side by side in Montgomery arithmetic.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>

#include "contract/precondition.hpp"
#include "primality/base_2_chain.hpp"
#include "primality/chain_bits.hpp"
#include "primality/lucas_chain.hpp"
#include "primality/montgomery.hpp"

namespace primality {

// How the two chains share the processor. Nearly every composite that
// reaches them ends with the base-2 chain, and every prime needs both. The
// processor keeps about two chains of products at their own pace, not
// three, and a step of both chains at once has three reductions under way.
// With a few Lucas steps beside a few more base-2 steps, the base-2 chain
// keeps nearly its own pace, so composites end nearly as soon as the
// base-2 chain alone would end them, and a prime's Lucas chain ends alone
// for the bits left over. More Lucas steps in a group take more from the
// primes than they give the composites; fewer give the composites less.
// Both chains start at once: the base-2 chain alone first costs primes more
// and gives composites nothing. The best ratio depends on the processor:
// bench/TUNING.md has the figures and how to measure them again.
inline constexpr int joint_base_2_steps = 4;
inline constexpr int joint_lucas_steps = 3;
static_assert(joint_lucas_steps <= joint_base_2_steps);

// Both chains under way: the base-2 chain's value and the bits of d it has
// still to take in, and the Lucas chain's values and what differ_word says
// of the bits of h it has still to take in, each from the top of a word.
struct joint_chains {
  signed_value x;
  std::uint64_t d_word;
  lucas_values y;
  std::uint64_t h_word;
};

// Takes in `groups` times joint_base_2_steps bits of d and, beside them,
// joint_lucas_steps bits of h; groups from 0.
inline joint_chains joint_steps(const montgomery& m, const lucas_parameters& lucas,
                                joint_chains chains, int groups) {
  PIERWSZA_PRECONDITION(groups >= 0);
  for (; groups > 0; --groups) {
    for (int k = 0; k < joint_base_2_steps; ++k, chains.d_word <<= 1) {
      chains.x = base_2_step(m, chains.x, top_mask(chains.d_word));
      if (k < joint_lucas_steps) {
        chains.y = lucas_step(m, lucas, chains.y, chains.h_word);
        chains.h_word <<= 1;
      }
    }
  }
  return chains;
}

// Baillie–PSW: whether n is a strong probable prime to base 2 and a strong
// Lucas probable prime with Selfridge's parameters. No composite below 2^64
// is both (Baillie, Fiori and Wagstaff, Math. Comp. 90 (2021), checked
// against Feitsma and Galway's list of every base-2 strong pseudoprime below
// 2^64). For odd n above 2^32 and below 2^64 − 1; trial division has turned
// away those with a small prime factor, which cost less that way.
inline bool is_baillie_psw_probable_prime(std::uint64_t n) {
  PIERWSZA_PRECONDITION(n % 2 == 1 && n >> 32 != 0 && n != UINT64_MAX);
  const montgomery m = make_montgomery(n);
  const exponent n_minus_1 = split_powers_of_2(n - 1);
  // The head comes first, so that no misprediction in the search for D
  // takes back its division.
  const base_2_start head = start_base_2_chain(m, n_minus_1.d);
  int i = head.bits;  // the bits of d still to take in
  const std::optional<lucas_test> test = prepare_lucas_test(m);
  if (!test) return false;
  const lucas_parameters& lucas = test->lucas;
  int j = static_cast<int>(std::bit_width(test->h));  // the bits of h still to take in
  joint_chains chains{{head.x, 0}, head.word, start_lucas_values(lucas), differ_word(test->h, j)};
  const int groups = std::min(i / joint_base_2_steps, j / joint_lucas_steps);
  chains = joint_steps(m, lucas, chains, groups);
  i -= groups * joint_base_2_steps;
  j -= groups * joint_lucas_steps;
  chains.x = base_2_steps(m, chains.x, chains.d_word, i);
  // Nearly every composite ends here, without the rest of the Lucas chain.
  if (!ends_strong_test(m, settle(m, chains.x), n_minus_1.s)) return false;
  return ends_lucas_test(m, lucas, lucas_steps(m, lucas, chains.y, chains.h_word, j), test->s);
}

}  // namespace primality
