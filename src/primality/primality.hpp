// The primality test.
#pragma once

#include <cstdint>

// Whether n is prime: exact for every 64-bit n, with 0 and 1 not prime.
bool is_prime(std::uint64_t n);
