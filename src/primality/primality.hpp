// The primality test.
#pragma once

#include <cstdint>

// Every n below this bound is decided by a table, and above 2^32 trial
// division by the primes below it comes first and turns away most
// composites. Its 64 odd primes make eight groups of eight divisors: more
// groups slow down the primes, which pass every group, and leave random
// values costing about the same.
inline constexpr std::uint64_t trial_division_bound = 317;

// Below 2^32 trial division stops at this bound: one strong test to base 2
// and a look-up among the few composites that pass it decide the rest.
// Compared with 61, it lets fewer random values through to the strong test
// and costs primes no more; its 24 odd primes are a whole number of groups
// of divisors.
inline constexpr std::uint64_t trial_division_bound_below_2_32 = 101;

// Whether n is prime: exact for every 64-bit n, with 0 and 1 not prime.
bool is_prime(std::uint64_t n);

// Whether n passes the strong Lucas test with Selfridge's parameters, the
// half of is_prime that follows the strong test to base 2; on its own, for
// checking against the known strong Lucas pseudoprimes. Needs n odd, above
// the trial-division bound and below 2^64 − 1.
bool is_strong_lucas_probable_prime(std::uint64_t n);
