#!/usr/bin/env python3
"""Compares is_prime with GNU factor on 1,000,000 or more seeded values.

For every bit length from 1 to 64 it takes random values of that length,
and as many odd ones with no prime factor below 1010 (the primes and the
hard composites that reach the strong tests), and fails on any disagreement.
Not part of the test suite: it takes under a minute. Run it after the
build, with coreutils: tools/agree_with_factor.py [--build-dir build]; a
cross build's tool runs under its emulator with --command, for example
--command "qemu-arm -L /usr/arm-linux-gnueabihf build-arm32/tools/print_verdicts".
"""

import argparse
import math
import random
import shlex
import subprocess
import sys
from pathlib import Path

TOP = Path(__file__).resolve().parent.parent
SMALL_PRIMES_PRODUCT = math.prod(p for p in range(2, 1010) if all(p % d for d in range(2, p)))


def values(per_bit_length, seed):
    gen = random.Random(seed)
    out = [0]
    for bits in range(1, 65):
        low, high = 1 << (bits - 1), (1 << bits) - 1
        # Below 1010 no odd value but 1 is free of the small primes, so
        # lengths that short are taken whole.
        if high - low < 2 * per_bit_length or high < 1010:
            out.extend(range(low, high + 1))
            continue
        out.extend(gen.randint(low, high) for _ in range(per_bit_length))
        hard = 0
        while hard < per_bit_length:
            n = gen.randint(low, high) | 1
            if math.gcd(n, SMALL_PRIMES_PRODUCT) == 1:
                out.append(n)
                hard += 1
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--per-bit-length", type=int, default=10000)
    parser.add_argument("--seed", type=int, default=20261215)
    parser.add_argument("--build-dir", default=str(TOP / "build"))
    parser.add_argument("--command", help="the words that run print_verdicts, instead of the "
                        "build folder's own")
    args = parser.parse_args()
    if args.command:
        command = shlex.split(args.command)
    else:
        tool = Path(args.build_dir) / "tools" / "print_verdicts"
        if not tool.exists():
            sys.exit(f"{tool} is missing: build the project first")
        command = [str(tool)]
    numbers = values(args.per_bit_length, args.seed)
    text = "".join(f"{n}\n" for n in numbers)
    ours = subprocess.run(command, input=text, capture_output=True, text=True,
                          check=True).stdout.splitlines()
    factored = subprocess.run(["factor"], input=text, capture_output=True, text=True,
                              check=True).stdout.splitlines()
    disagreements = 0
    primes = 0
    for n, verdict, factors in zip(numbers, ours, factored):
        by_factor = factors.split() == [f"{n}:", str(n)] and n >= 2
        primes += by_factor
        if verdict != f"{n} {int(by_factor)}" and disagreements < 10:
            print(f"disagreement: {verdict} / factor: {factors}")
        disagreements += verdict != f"{n} {int(by_factor)}"
    if len(ours) != len(numbers) or len(factored) != len(numbers):
        sys.exit("a tool answered a different number of values")
    print(f"{len(numbers)} values ({primes} prime by factor), {disagreements} disagreements")
    sys.exit(1 if disagreements else 0)


if __name__ == "__main__":
    main()
