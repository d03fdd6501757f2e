// Reads decimal numbers, one a line, and writes each with is_prime's verdict
// (1 prime, 0 not): the program's test without its dialogue, for
// agree_with_factor.py.
#include <cstdint>
#include <cstdio>

#include "primality/primality.hpp"

int main() {
  unsigned long long n = 0;
  while (std::scanf("%llu", &n) == 1) std::printf("%llu %d\n", n, is_prime(n) ? 1 : 0);
}
