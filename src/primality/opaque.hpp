// A value the optimiser may not see into, so that it keeps a computation in
// the order chosen for the processor's sake.
#pragma once

namespace primality {

// x, unchanged, after an empty asm statement that may have changed it as far
// as GCC and clang know: no instruction, only what they may assume is gone.
// Without it they rewrite (a + n) − b, a + n formed early, into
// (n − b) + a, one step more after b; and a signed product with an operand
// of known sign into an unsigned one and a correction. Elsewhere it does
// nothing, which costs speed, never correctness.
template <typename T>
inline T opaque(T x) {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__aarch64__))
  asm("" : "+r"(x));
#endif
  return x;
}

}  // namespace primality
