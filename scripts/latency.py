#!/usr/bin/env python3
"""Response-time benchmark (run by hand, not a test): how long the engine takes from
"stop" to "bestmove" during an infinite search, from "ponderhit" to "bestmove" after
the time budget has run out while pondering, and from "isready" to "readyok" right
after "setoption name Hash value 1024" (the first isready allocates the table).

Prints the median and the maximum of each figure over --runs searches.

Usage: scripts/latency.py [--engine PATH] [--runs N] [--threads N]
"""

import argparse
import os
import statistics
import sys
import time

from uci_driver import Engine

POSITIONS = ("position startpos", "position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5",
             "position fen r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - - 0 8")


def timed_answer(engine, command, answer_prefix, timeout=30):
    engine.send(command)
    start = time.monotonic()
    engine.read_until(lambda line: line.startswith(answer_prefix), timeout)
    return (time.monotonic() - start) * 1000.0


def summary(name, figures):
    print("%-40s median %8.2f ms   max %8.2f ms   (%d runs)" % (
        name, statistics.median(figures), max(figures), len(figures)))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--engine", help="the engine program (default: $VESKAR_ENGINE or build/veskar-linux)")
    parser.add_argument("--runs", type=int, default=20)
    parser.add_argument("--threads", type=int, default=1)
    parser.add_argument("--search-ms", type=int, default=300, help="search time before stop")
    args = parser.parse_args()
    if args.engine:
        os.environ["VESKAR_ENGINE"] = os.path.abspath(args.engine)

    hash_ready = []
    for _ in range(max(3, args.runs // 4)):
        with Engine(timeout=60) as engine:
            engine.skip_banner()
            engine.send("setoption name Hash value 1024")
            engine.send(f"setoption name Threads value {args.threads}")
            hash_ready.append(timed_answer(engine, "isready", "readyok", 60))
            engine.send("quit")
            engine.wait_exit()

    stop_latency, ponderhit_latency, busy_ready = [], [], []
    with Engine(timeout=60) as engine:
        engine.skip_banner()
        engine.send(f"setoption name Threads value {args.threads}")
        engine.sync()
        for run in range(args.runs):
            engine.send(POSITIONS[run % len(POSITIONS)])
            engine.send("go infinite")
            time.sleep(args.search_ms / 2000.0)
            busy_ready.append(timed_answer(engine, "isready", "readyok"))
            time.sleep(args.search_ms / 2000.0)
            stop_latency.append(timed_answer(engine, "stop", "bestmove"))

            # A ponder search whose budget (2 s clock: hard limit 0.45 s) is long gone.
            engine.send(POSITIONS[run % len(POSITIONS)])
            engine.send("go ponder wtime 2000 btime 2000")
            time.sleep(0.6)
            ponderhit_latency.append(timed_answer(engine, "ponderhit", "bestmove"))
        engine.send("quit")
        engine.wait_exit()

    summary("isready after Hash 1024 -> readyok", hash_ready)
    summary("isready during a search -> readyok", busy_ready)
    summary("stop -> bestmove", stop_latency)
    summary("ponderhit past the budget -> bestmove", ponderhit_latency)
    return 0


if __name__ == "__main__":
    sys.exit(main())
