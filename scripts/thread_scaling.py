#!/usr/bin/env python3
"""Thread scaling of the parallel search: nodes per second and time to a fixed depth.

For each thread count the engine is started afresh with "Threads" N (the engine runs
min(N, processors) threads) and a fixed "Hash":

  * speed: every position is searched for a fixed move time; the final totals line
    ("info time .. nodes .. nps ..") gives the summed nodes per second of all threads;
  * time to depth: every position is searched to a fixed depth after "ucinewgame";
    the wall time from "go" to "bestmove" is measured.

Figures are medians over the positions (speed) and sums over the positions (time to
depth), each against the one-thread run. This is a benchmark, run by hand:

    scripts/thread_scaling.py [--engine build/veskar-linux] [--threads 1,2,4,8]
                              [--movetime 3000] [--depth 11]
"""

import argparse
import os
import statistics
import time

from uci_driver import Engine

POSITIONS = [
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - - 0 8",
    "2r3k1/pp3ppp/2n1b3/3pP3/3P4/P1r2N2/1P3PPP/R3R1K1 w - - 0 20",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
]


def run_go(engine, go_line, timeout):
    """Sends a go line; returns (seconds to bestmove, nps of the final totals line)."""
    engine.send("isready")
    engine.read_until("readyok", timeout=timeout)
    start = time.monotonic()
    engine.send(go_line)
    nps = None
    while True:
        line = engine.read_line(timeout=timeout)
        if line.startswith("info time ") and " nps " in line:
            words = line.split()
            nps = float(words[words.index("nps") + 1])
        if line.startswith("bestmove"):
            return time.monotonic() - start, nps


def measure(engine_path, threads, movetime, depth, hash_mb):
    os.environ["VESKAR_ENGINE"] = engine_path
    with Engine() as engine:
        engine.skip_banner()
        engine.send(f"setoption name Threads value {threads}")
        engine.send(f"setoption name Hash value {hash_mb}")
        speeds = []
        depth_time = 0.0
        for fen in POSITIONS:
            engine.send("ucinewgame")
            engine.send(f"position fen {fen}")
            _, nps = run_go(engine, f"go movetime {movetime}", movetime / 1000 + 30)
            speeds.append(nps or 0.0)
            engine.send("ucinewgame")
            engine.send(f"position fen {fen}")
            seconds, _ = run_go(engine, f"go depth {depth}", 600)
            depth_time += seconds
        engine.send("quit")
        engine.wait_exit()
    return statistics.median(speeds), depth_time


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--engine", default=os.path.join("build", "veskar-linux"))
    parser.add_argument("--threads", default="1,2,4,8")
    parser.add_argument("--movetime", type=int, default=3000, help="milliseconds per position")
    parser.add_argument("--depth", type=int, default=11)
    parser.add_argument("--hash", type=int, default=256, help="megabytes")
    args = parser.parse_args()

    print(f"{'threads':>7} {'median nps':>12} {'x 1 thread':>10} {'time to depth':>14} {'speed-up':>9}")
    base_nps = base_time = None
    for threads in (int(t) for t in args.threads.split(",")):
        nps, depth_time = measure(args.engine, threads, args.movetime, args.depth, args.hash)
        base_nps = base_nps or nps
        base_time = base_time or depth_time
        print(f"{threads:>7} {nps:>12.0f} {nps / base_nps:>10.2f} {depth_time:>13.2f}s "
              f"{base_time / depth_time:>9.2f}", flush=True)


if __name__ == "__main__":
    main()
