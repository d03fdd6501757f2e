// The primality test.
#pragma once

#include <cstdint>

// Whether n is prime: exact for every 64-bit n, with 0 and 1 not prime.
bool is_prime(std::uint64_t n);

// Whether n passes the strong Lucas test with Selfridge's parameters, the
// half of is_prime that follows the strong test to base 2; on its own, for
// checking against the known strong Lucas pseudoprimes. For odd n above the
// trial-division bound, 317, and below 2^64 − 1.
bool is_strong_lucas_probable_prime(std::uint64_t n);
