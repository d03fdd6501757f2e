// The primality test: trial division by the small primes, then below 2^32
// a strong test to base 2 and a look-up among the composites that pass it,
// and above the Baillie–PSW test, which no composite below 2^64 passes.
// Each idea has a header of its own, all inline, so that they are compiled
// here as one.
#include "primality/primality.hpp"

#include <cstdint>

#include "contract/precondition.hpp"
#include "primality/baillie_psw.hpp"
#include "primality/base_2_test_below_2_32.hpp"
#include "primality/lucas_chain.hpp"
#include "primality/pseudoprime_lookup.hpp"
#include "primality/trial_division.hpp"

bool is_prime(std::uint64_t n) {
  using namespace primality;
  if (n < trial_division_bound) return is_small_prime(n);
  if (n % 2 == 0) return false;
  // Baillie–PSW decides the n below too, only more slowly.
  if (n < std::uint64_t{1} << 32) {
    if (has_small_odd_divisor(n, odd_divisors_below_2_32)) return false;
    const auto n32 = static_cast<std::uint32_t>(n);
    return is_base_2_strong_probable_prime_below_2_32(n32) && !is_base_2_pseudoprime(n32);
  }
  if (has_small_odd_divisor(n, odd_divisors.size())) return false;
  return is_baillie_psw_probable_prime(n);
}

bool is_strong_lucas_probable_prime(std::uint64_t n) {
  PIERWSZA_PRECONDITION(n % 2 == 1 && n > primality::trial_division_bound && n != UINT64_MAX);
  return primality::is_strong_lucas_probable_prime_alone(n);
}
