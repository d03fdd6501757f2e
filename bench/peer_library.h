/* What a peer library gives primality_bench, which loads it at run time
   (--peer=FILE): a shared library, in C or any language that can export a C
   function, exporting the one function below. Its name carries the version
   of this interface, so a library built for another version is found to
   lack it rather than misread.

   A peer library should export nothing else (a linker version script, or
   hidden visibility): a name it exports or leaves preemptible may bind to
   one of the program's, such as another version of the same library. */
#ifndef PIERWSZA_BENCH_PEER_LIBRARY_H
#define PIERWSZA_BENCH_PEER_LIBRARY_H

#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

struct pierwsza_peer {
  /* Letters, digits and '_', unique among the peers of a run: the benchmarks
     are named NAME_SET and the report's columns NAME. Keep it short. */
  const char* name;
  /* What was built, for the report: the library, its version, its revision. */
  const char* version;
  /* Whether n is prime, for every 64-bit n; 0 and 1 are not. */
  bool (*is_prime)(uint64_t n);
};

/* The library's peers, *count of them, which live as long as the library. */
#if defined(__GNUC__)
__attribute__((visibility("default")))
#endif
const struct pierwsza_peer*
pierwsza_peers_v1(size_t* count);

#ifdef __cplusplus
}
#endif

#endif
