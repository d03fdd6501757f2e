// A verdict that costs nothing, for the benchmark's floor.
#include "primality/primality.hpp"

bool is_prime(std::uint64_t) { return false; }
