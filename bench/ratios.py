#!/usr/bin/env python3
"""Prints primality_bench's figures as one table: a row per set of values.

Reads the JSON report of build/bench/primality_bench on standard input and
prints, for each set, the median CPU time of is_prime and of the earlier
commit's is_prime (the baseline) with their ratio (below 1: faster than
before), the fastest peer and its median divided by is_prime's (above 1:
is_prime is faster), and each peer's median. The peers are those the
report's context names (peer:NAME: FLINT, PARI, those of --peer libraries),
with their versions, listed once above the table. Columns that
would make a line longer than 100 characters go to a second table with the
same rows. Below them, in cycles: what a step of each chain costs, and
how the time of a rough composite, of a random prime and of one of the
largest primes splits into trial division, the set-up of the tests, and
the chains with their ends. A median needs
repetitions; for example, on one processor, with
the rounds of every benchmark interleaved:

  taskset -c 1 build/bench/primality_bench --peer=FOLDER --benchmark_repetitions=9 \\
    --benchmark_enable_random_interleaving=true --benchmark_format=json \\
    | bench/ratios.py
"""

import json
import statistics
import sys

OURS, BASELINE = "is_prime", "baseline"
WIDTH = 100


def main():
    report = json.load(sys.stdin)
    context = report.get("context", {})
    # The tests: is_prime, the baseline and the peers the context names, and
    # FLINT, a peer before the context named them.
    tests = [OURS, BASELINE, "flint"] + [k[5:] for k in context if k.startswith("peer:")]
    times = {}  # (test, set) -> CPU times of the repetitions, in ns
    order = {}  # ("test" or "set", name) -> its first registration index
    parts = {}  # run name of the chains' and the split's benchmarks -> CPU times, in ns
    for run in report["benchmarks"]:
        if run.get("run_type") != "iteration":
            continue
        scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[run["time_unit"]]
        kind, _, name = run["run_name"].partition("/")
        if kind.startswith("chains_") or kind == "split":
            per = run.get("steps", 1)  # the chains' times are per step
            parts.setdefault(kind if kind != "split" else name, []).append(
                run["cpu_time"] * scale / per)
            continue
        # bm_values/TEST_SET or bm_one_value/TEST_SET; where two tests fit,
        # as a name and that name with a suffix do, the longer.
        test = max((t for t in tests if name.startswith(t + "_")), key=len, default=None)
        if test is None:
            continue
        value_set = name[len(test) + 1:]
        times.setdefault((test, value_set), []).append(run["cpu_time"] * scale)
        for key in (("test", test), ("set", value_set)):
            order[key] = min(order.get(key, run["family_index"]), run["family_index"])
    if not any(test == OURS for test, _ in times):
        sys.exit("no repetitions of is_prime in the report: run primality_bench with "
                 "--benchmark_format=json")
    by_order = sorted(order, key=order.get)
    peers = [t for kind, t in by_order if kind == "test" and t not in (OURS, BASELINE)]
    rows = [s for kind, s in by_order if kind == "set"]

    print(f"baseline: {context.get('baseline', 'none')}; "
          f"repetitions: {min(len(t) for t in times.values())}; median CPU time in ns")
    for peer in peers:
        print(f"  {peer}: {context.get('peer:' + peer, 'version not in the report')}")

    median = {key: statistics.median(values) for key, values in times.items()}
    ours = [median.get((OURS, s)) for s in rows]
    base = [median.get((BASELINE, s)) for s in rows]
    best = [min((p for p in peers if (p, s) in median), key=lambda p: median[(p, s)],
                default=None) for s in rows]
    best_time = [median.get((p, s)) for p, s in zip(best, rows)]
    summary = [
        ("is_prime", [figure(t) for t in ours]),
        ("baseline", [figure(t) for t in base]),
        ("ratio", [ratio(a, b) for a, b in zip(ours, base)]),
        ("best peer", [p or "-" for p in best]),
        ("best/ours", [ratio(a, b) for a, b in zip(best_time, ours)]),
    ]
    medians = [(p, [figure(median.get((p, s))) for s in rows]) for p in peers]
    first_column = ("values", rows)
    for i, block in enumerate(blocks(first_column, summary, medians)):
        if i > 0:
            print()
        print_table([first_column] + block)
    print_cycles({key: statistics.median(values) for key, values in parts.items()}, median)


def print_cycles(parts, median):
    """Where is_prime's time goes above 2^32, in cycles: each chain's cost a
    step, and the time of a rough composite and of two kinds of prime split
    into trial division, set-up, and the chains with their ends (the
    rest)."""
    if "chains_clock" not in parts:
        return
    cycle = parts["chains_clock"] / 3  # ns: a chained 64-bit product takes 3 cycles
    print(f"\ncycles ({1 / cycle:.2f} GHz, from chained products)")
    print_table([
        ("chain", ["base-2, alone", "Lucas, alone", "side by side, per base-2 step"]),
        ("cycles a step", [cycles(parts.get(k), cycle)
                           for k in ("chains_base_2", "chains_lucas", "chains_joint")]),
    ])
    rows = [s for s in ("odd_composites_without_small_factors", "random_64_bit_primes",
                        "primes_below_2_64") if (OURS, s) in median]
    columns = [("values", rows)]
    for header, part in (("trial division", "trial_division_"), ("set-up", "set_up_")):
        columns.append((header, [cycles(parts.get(part + s), cycle) for s in rows]))
    rest = [median[(OURS, s)] - parts.get("trial_division_" + s, 0) - parts.get("set_up_" + s, 0)
            for s in rows]
    columns.append(("chains and ends", [cycles(t, cycle) for t in rest]))
    columns.append(("is_prime", [cycles(median[(OURS, s)], cycle) for s in rows]))
    print()
    print_table(columns)


def cycles(ns, cycle):
    return "-" if ns is None else f"{ns / cycle:.1f}" if ns / cycle < 100 else f"{ns / cycle:.0f}"


def blocks(first_column, summary, medians):
    """The columns of each table: all in one when they fit, else the summary
    and then the peers' medians, as many to a table as fit."""
    def fits(columns):
        return table_width([first_column] + columns) <= WIDTH

    if fits(summary + medians):
        return [summary + medians]
    out, current = [summary], []
    for column in medians:
        if current and not fits(current + [column]):
            out.append(current)
            current = []
        current.append(column)
    return out + [current] if current else out


def column_width(column):
    header, cells = column
    return max([len(header)] + [len(cell) for cell in cells])


def table_width(columns):
    return sum(column_width(c) for c in columns) + 2 * (len(columns) - 1)


def print_table(columns):
    """The first column to the left, the others to the right, two spaces apart."""
    widths = [column_width(c) for c in columns]
    lines = [[header for header, _ in columns]]
    lines += [list(row) for row in zip(*(cells for _, cells in columns))]
    for line in lines:
        print("  ".join([line[0].ljust(widths[0])]
                        + [cell.rjust(w) for cell, w in zip(line[1:], widths[1:])]).rstrip())


def figure(ns):
    return "-" if ns is None else f"{ns:.1f}" if ns < 100 else f"{ns:.0f}"


def ratio(a, b):
    return "-" if a is None or b is None else f"{a / b:.3f}"


if __name__ == "__main__":
    main()
