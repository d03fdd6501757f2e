#!/usr/bin/env python3
"""Prints primality_bench's figures as one table: a row per set of values.

Reads the JSON report of build/bench/primality_bench on standard input and
prints, for each set, the median CPU time of is_prime, of the earlier
commit's is_prime (the baseline) and of FLINT's n_is_prime, with the ratios
is_prime / baseline (below 1: faster than before) and FLINT / is_prime
(above 1: FLINT takes longer). A median needs repetitions; for example, on
one processor, with the rounds of every benchmark interleaved:

  taskset -c 1 build/bench/primality_bench --benchmark_repetitions=9 \\
    --benchmark_enable_random_interleaving=true --benchmark_format=json \\
    | bench/ratios.py
"""

import json
import statistics
import sys

TESTS = ("is_prime", "baseline", "flint")


def main():
    report = json.load(sys.stdin)
    times = {}  # (test, set) -> CPU times of the repetitions, in ns
    order = []  # (registration index, set): the sets in the order primality_bench.cpp gives
    for run in report["benchmarks"]:
        if run.get("run_type") != "iteration":
            continue
        # bm_values/TEST_SET or bm_one_value/TEST_SET, for the tests that
        # primality_bench.cpp names.
        name = run["run_name"].split("/", 1)[1]
        test = next((t for t in TESTS if name.startswith(t + "_")), None)
        if test is None:
            continue
        value_set = name[len(test) + 1:]
        scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[run["time_unit"]]
        times.setdefault((test, value_set), []).append(run["cpu_time"] * scale)
        order.append((run["family_index"], value_set))
    if not times:
        sys.exit("no repetitions in the report: run primality_bench with --benchmark_format=json")
    context = report.get("context", {})
    print(f"baseline: {context.get('baseline', 'none')}; "
          f"repetitions: {min(len(t) for t in times.values())}; median CPU time in ns")
    print(f"{'values':45} {'is_prime':>9} {'baseline':>9} {'ratio':>6} {'FLINT':>9} {'FLINT/ours':>10}")
    for value_set in dict.fromkeys(value_set for _, value_set in sorted(order)):
        ours = median(times, "is_prime", value_set)
        base = median(times, "baseline", value_set)
        flint = median(times, "flint", value_set)
        print(f"{value_set:45} {figure(ours):>9} {figure(base):>9} {ratio(ours, base):>6} "
              f"{figure(flint):>9} {ratio(flint, ours):>10}")


def median(times, test, value_set):
    runs = times.get((test, value_set))
    return statistics.median(runs) if runs else None


def figure(ns):
    return "-" if ns is None else f"{ns:.1f}" if ns < 100 else f"{ns:.0f}"


def ratio(a, b):
    return "-" if a is None or b is None else f"{a / b:.3f}"


if __name__ == "__main__":
    main()
