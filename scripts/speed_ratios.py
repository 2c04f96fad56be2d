#!/usr/bin/env python3
"""Search and perft speed against yardsticks, from one run on one pinned processor.

    scripts/speed_ratios.py [--runs 5] [--cpu 0] [--build build]
                            [--ethereal PATH] [--baseline-bench PATH]
                            [--stockfish /usr/games/stockfish]

Every measurement runs in turn with its yardstick (ours, theirs, ours, theirs ...) on
the same processor, so that both see the same load; each line printed is one pair, and
the summary gives the median of the pairs' ratios.

Search: the nodes per second veskar-bench reports (its search time only), against
  - a reference engine's own bench (--ethereal: any program whose "bench" command ends
    with its speed as "NPS : <number>", "Nodes/second : <number>" or "<number> nps"; the default is ethereal-chess from the PATH or from
    /usr/games, where Debian installs it; without one the script says so and gives
    no such ratio), and
  - another veskar-bench build (--baseline-bench, for instance one built from an older
    commit): its ratio says what the changes in between bought.
Perft: the whole-process wall time of veskar-perft against stockfish's "go perft" fed
  on standard input (start-up included on both sides), for the start position to depth
  6 and the second suite position to depth 5; the ratio is stockfish's time over ours,
  so above 1 means faster than stockfish. The node counts must agree.
"""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import time

SOURCE_DIR = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
SECOND = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"
PERFT_CASES = [("start position", START, 6), ("second suite position", SECOND, 5)]


def run_timed(command, stdin_text=None):
    """Output and wall seconds of a whole process."""
    start = time.monotonic()
    result = subprocess.run(command, input=stdin_text, capture_output=True, text=True, check=True)
    return result.stdout, time.monotonic() - start


def bench_nps(bench):
    out, _ = run_timed([bench])
    return int(re.search(r"^Nodes/second: (\d+)$", out, re.M).group(1))


# The speed line of a bench's summary: "NPS : 772329" (Ethereal), "Nodes/second : N",
# or a line that ends "<number> nps". The info lines before it carry "nodes N nps M" and
# must not be read: the number before "nps" there is a node count.
BENCH_SPEED = (re.compile(r"^\s*(?:NPS|Nodes/second)\s*:\s*(\d+)\s*$", re.M | re.I),
               re.compile(r"^(?!info).*?(\d+)[ \t]*nps[ \t]*$", re.M | re.I))


def reference_nps(program):
    out, _ = run_timed([program, "bench"])
    for pattern in BENCH_SPEED:
        found = pattern.findall(out)
        if found:
            return int(found[-1])
    raise SystemExit(f"{program} bench printed no speed line ('NPS : N', 'Nodes/second : N' or '<number> nps')")


def installed(name):
    """A program on the PATH or in /usr/games (Debian's folder for games, not always on the PATH)."""
    found = shutil.which(name)
    if found:
        return found
    games = os.path.join("/usr/games", name)
    return games if os.access(games, os.X_OK) else None


def perft_nodes(out):
    return int(re.search(r"Nodes searched: (\d+)", out).group(1))


def veskar_perft(perft, fen, depth):
    out, seconds = run_timed([perft, str(depth), *fen.split()])
    return perft_nodes(out), seconds


def stockfish_perft(stockfish, fen, depth):
    out, seconds = run_timed([stockfish], f"position fen {fen}\ngo perft {depth}\nquit\n")
    return perft_nodes(out), seconds


def summary(name, ratios, meaning):
    print(f"{name}: median ratio {statistics.median(ratios):.3f} over {len(ratios)} pairs "
          f"(min {min(ratios):.3f}, max {max(ratios):.3f}); {meaning}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--cpu", type=int, default=0, help="the processor every program runs on")
    parser.add_argument("--build", default=os.path.join(SOURCE_DIR, "build"))
    parser.add_argument("--ethereal", default=installed("ethereal-chess"),
                        help="the reference engine (default: ethereal-chess on the PATH or in /usr/games)")
    parser.add_argument("--baseline-bench")
    parser.add_argument("--stockfish", default=installed("stockfish") or "/usr/games/stockfish")
    parser.add_argument("--no-perft", action="store_true")
    args = parser.parse_args()
    if args.runs < 1:
        parser.error("--runs must be at least 1")

    os.sched_setaffinity(0, {args.cpu})  # inherited by every program started below
    bench = os.path.join(args.build, "veskar-bench")
    perft = os.path.join(args.build, "veskar-perft")
    print(f"processor {args.cpu}, {args.runs} runs each, {bench}")

    yardsticks = []
    if args.ethereal:
        yardsticks.append(("reference bench", lambda: reference_nps(args.ethereal)))
    else:
        print("search: no reference engine, so no ratio against its bench: ethereal-chess is neither "
              "on the PATH nor in /usr/games (apt-get install ethereal-chess, or --ethereal PATH)")
    if args.baseline_bench:
        yardsticks.append(("baseline veskar-bench", lambda: bench_nps(args.baseline_bench)))
    if not yardsticks:
        print("search: no yardstick given (--ethereal, --baseline-bench)")
    for name, measure in yardsticks:
        ratios = []
        for run in range(args.runs):
            ours = bench_nps(bench)
            theirs = measure()
            ratios.append(ours / theirs)
            print(f"search run {run + 1}: veskar-bench {ours} nps, {name} {theirs} nps, ratio {ours / theirs:.3f}")
        summary(f"search against {name}", ratios, "nodes per second, ours over theirs")

    if args.no_perft:
        return 0
    if not os.path.exists(args.stockfish):
        print(f"perft: {args.stockfish} not found (apt-get install stockfish)")
        return 0
    for name, fen, depth in PERFT_CASES:
        ratios = []
        for run in range(args.runs):
            nodes, ours = veskar_perft(perft, fen, depth)
            sf_nodes, theirs = stockfish_perft(args.stockfish, fen, depth)
            if nodes != sf_nodes:
                print(f"{name}: node counts differ: veskar {nodes}, stockfish {sf_nodes}")
                return 1
            ratios.append(theirs / ours)
            print(f"perft {name} depth {depth} run {run + 1}: veskar {ours:.3f} s, stockfish {theirs:.3f} s, "
                  f"speed ratio {theirs / ours:.3f}")
        summary(f"perft {name} depth {depth}", ratios, "stockfish's whole-process time over ours")
    return 0


if __name__ == "__main__":
    sys.exit(main())
