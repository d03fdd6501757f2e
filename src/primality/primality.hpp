// The primality test.
#pragma once

#include <cstdint>

// Every n below this bound is decided by a table, and above 2^32 trial
// division by the primes below it comes first and turns away most
// composites. Measured side by side on 64-bit values with 6, 8, 12, 16 and
// 21 groups of eight divisors: primes cost 11% less with 8 (the 64 odd
// primes below 317) than with 21 (below 1010), and random values the same
// within 5%. (316 would be an equivalent change: it is even.)
inline constexpr std::uint64_t trial_division_bound = 317;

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
