// FLINT's verdict, for the benchmark's peer filter.
#include <ulong_extras.h>

#include "primality/primality.hpp"

bool is_prime(std::uint64_t n) { return n_is_prime(n) != 0; }
