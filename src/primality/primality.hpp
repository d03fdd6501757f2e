// The primality test.
#pragma once

#include <cstdint>

// Trial division by the primes below this bound comes first: it settles
// every n below the bound's square and turns away most composites.
// Measured on random 64-bit n, bounds from 300 to 2000 cost the same; this
// one gives 168 odd primes, a whole number of groups of divisors.
inline constexpr std::uint64_t trial_division_bound = 1010;

// Below 2^32 trial division stops at this bound: one strong test to base 2
// and a look-up among the few composites that pass it decide the rest.
// Measured against 61: random 32-bit values cost about a fifth less, as
// fewer reach the strong test, and primes no more; it gives 24 odd primes,
// a whole number of groups of divisors.
inline constexpr std::uint64_t trial_division_bound_below_2_32 = 101;

// Whether n is prime: exact for every 64-bit n, with 0 and 1 not prime.
bool is_prime(std::uint64_t n);

// Whether n passes the strong Lucas test with Selfridge's parameters, the
// half of is_prime that follows the strong test to base 2; on its own, for
// checking against the known strong Lucas pseudoprimes. Needs n odd, above
// the trial-division bound and below 2^64 − 1.
bool is_strong_lucas_probable_prime(std::uint64_t n);
