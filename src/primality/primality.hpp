// The primality test.
#pragma once

#include <cstdint>

// Trial division by the primes below this bound comes first: it settles
// every n below the bound's square and turns away most composites.
inline constexpr std::uint64_t trial_division_bound = 1010;

// Whether n is prime: exact for every 64-bit n, with 0 and 1 not prime.
bool is_prime(std::uint64_t n);
