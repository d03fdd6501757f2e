/* A peer library of the project's own for primality_bench (--peer), and the
   example of bench/peer_library.h: the Miller-Rabin test to seven bases,
   which decides every n below 2^64, in plain C. A test loads it through
   --peer, so that the interface stays in use. */
#include "peer_library.h"

__extension__ typedef unsigned __int128 wide;

/* a·b mod n, for a, b < n. */
static uint64_t multiply_mod(uint64_t a, uint64_t b, uint64_t n) {
  return (uint64_t)((wide)a * b % n);
}

/* Whether odd n > 2, with n − 1 = d·2^s and d odd, is a strong probable
   prime to base a. */
static bool is_strong_probable_prime(uint64_t n, uint64_t d, int s, uint64_t a) {
  uint64_t x = 1;
  a %= n;
  if (a == 0) return true;
  for (uint64_t e = d; e != 0; e /= 2, a = multiply_mod(a, a, n)) {
    if (e % 2 == 1) x = multiply_mod(x, a, n);
  }
  if (x == 1 || x == n - 1) return true;
  for (int r = 1; r < s; ++r) {
    x = multiply_mod(x, x, n);
    if (x == n - 1) return true;
  }
  return false;
}

/* J. Sinclair (2011): no composite n < 2^64 is a strong probable prime to
   all of these bases. */
static bool is_prime(uint64_t n) {
  static const uint64_t bases[] = {2, 325, 9375, 28178, 450775, 9780504, 1795265022};
  if (n < 2 || n % 2 == 0) return n == 2;
  uint64_t d = n - 1;
  int s = 0;
  for (; d % 2 == 0; d /= 2) ++s;
  for (size_t i = 0; i < sizeof bases / sizeof bases[0]; ++i) {
    if (!is_strong_probable_prime(n, d, s, bases[i])) return false;
  }
  return true;
}

static const struct pierwsza_peer peers[] = {
    {"seven_bases", "Miller-Rabin to seven bases, bench/seven_bases_peer.c", is_prime},
};

const struct pierwsza_peer* pierwsza_peers_v1(size_t* count) {
  *count = sizeof peers / sizeof peers[0];
  return peers;
}
