// PARI's verdict for primality_bench, apart from it: PARI's headers define
// macros with short, common names.
#include <pari/pari.h>

#include <cstdint>
#include <string>

static_assert(sizeof(ulong) == sizeof(std::uint64_t), "uisprime takes a 64-bit word");

// In a namespace of their own: PARI's names start with pari_ too.
namespace pari_peer {

bool is_prime(std::uint64_t n) { return uisprime(n) != 0; }

// PARI's functions run on the stack that pari_init makes; a MiB is plenty
// for word-sized work. Without INIT_SIGm it installs no signal handlers.
void start() { pari_init_opts(1 << 20, 0, INIT_DFTm); }

// The version of the headers built with; PARI_VERSION_CODE packs it as
// major << 16 | minor << 8 | patch (PARI_VERSION in paricfg.h).
std::string version() {
  const auto part = [](int shift) { return std::to_string((PARI_VERSION_CODE >> shift) & 0xff); };
  return "PARI/GP " + part(16) + "." + part(8) + "." + part(0);
}

}  // namespace pari_peer
