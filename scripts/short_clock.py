#!/usr/bin/env python3
"""Short clocks by hand: how long the engine takes to answer, and from which depth, for
the clocks of bullet games, fixed times against a small clock, and the first search
after a large "Hash". Each case runs --runs times in a middlegame; the script prints the
median and the worst answer time, the shallowest depth, and whether both stay within
the case's bounds. Exit status 1 when a case missed them.

Times are wall times from writing "go" to reading "bestmove", as a match runner charges
them. Run it on an idle machine: it measures, it is not a test.

Usage: scripts/short_clock.py [--engine PATH] [--runs N] [--threads N]
"""

import argparse
import os
import re
import statistics
import sys
import time

from uci_driver import Engine

MIDDLEGAME = "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10"
DEPTH_END = re.compile(r"^info depth (\d+) seldepth")

# (what, options, go line, most seconds, least depth)
CASES = [
    ("1 s + 0.1 s", (), "go wtime 1000 btime 1000 winc 100 binc 100", 0.4, 5),
    ("0.3 s", (), "go wtime 300 btime 300", 0.15, 3),
    ("0.1 s + 0.05 s", (), "go wtime 100 btime 100 winc 50 binc 50", 0.12, 3),
    ("negative own clock", (), "go wtime -50 btime 1000", 0.3, 1),
    ("missing own clock", (), "go btime 1000", 0.3, 1),
    ("Search Time 1 against 0.1 s", (("Search Time", "1"),), "go wtime 100 btime 100", 0.2, 1),
    ("Search Time 1 against 60 s", (("Search Time", "1"),), "go wtime 60000 btime 60000", 1.1, 1),
    ("Hash 1024, then 0.5 s", (("Hash", "1024"),), "go wtime 500 btime 500", 0.3, 1),
]


def run_case(options, go, threads):
    with Engine(timeout=30) as engine:
        engine.skip_banner()
        engine.send(f"setoption name Threads value {threads}")
        for name, value in options:
            engine.send(f"setoption name {name} value {value}")
        engine.sync()
        engine.send(f"position fen {MIDDLEGAME}")
        engine.sync()
        start = time.monotonic()
        engine.send(go)
        lines = engine.read_until("bestmove", timeout=30)
        elapsed = time.monotonic() - start
        depths = [int(m.group(1)) for m in map(DEPTH_END.match, lines) if m]
        engine.send("quit")
        engine.wait_exit()
        return elapsed, max(depths) if depths else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--engine", help="the engine program (default: $VESKAR_ENGINE or build/veskar-linux)")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--threads", type=int, default=1)
    args = parser.parse_args()
    if args.engine:
        os.environ["VESKAR_ENGINE"] = os.path.abspath(args.engine)

    missed = 0
    print(f"{'case':30} {'median':>8} {'worst':>8} {'bound':>7} {'depth':>6} {'least':>6}")
    for what, options, go, bound, least_depth in CASES:
        results = [run_case(options, go, args.threads) for _ in range(args.runs)]
        times = [t for t, _ in results]
        shallowest = min(d for _, d in results)
        ok = max(times) <= bound and shallowest >= least_depth
        missed += not ok
        print(f"{what:30} {statistics.median(times) * 1000:7.0f}ms {max(times) * 1000:7.0f}ms "
              f"{bound * 1000:6.0f}ms {shallowest:6d} {least_depth:6d}  {'ok' if ok else 'MISSED'}")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
