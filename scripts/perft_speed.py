#!/usr/bin/env python3
"""Perft speed of veskar-perft against stockfish's "go perft", measured alternately in
one run so that both see the same machine load; prints each run and the medians.

    scripts/perft_speed.py [--runs 5] [--perft build/veskar-perft] [--stockfish /usr/games/stockfish]

Positions: the start position to depth 6 and the second suite position to depth 5.
Stockfish serves only as a yardstick here (apt-get install stockfish).
"""

import argparse
import os
import re
import statistics
import subprocess
import time

SOURCE_DIR = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
SECOND = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"
CASES = [("start position", START, 6), ("second suite position", SECOND, 5)]


def veskar_speed(perft, fen, depth):
    """Nodes and nodes per second as veskar-perft reports them."""
    out = subprocess.run([perft, str(depth), *fen.split()], capture_output=True, text=True, check=True).stdout
    nodes = int(re.search(r"^Nodes searched: (\d+)$", out, re.M).group(1))
    speed = int(re.search(r"^Nodes/second: (\d+)$", out, re.M).group(1))
    return nodes, speed


def stockfish_speed(stockfish, fen, depth):
    """Nodes and nodes per second of stockfish's perft, timed from the go line on."""
    proc = subprocess.Popen([stockfish], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    proc.stdin.write(f"position fen {fen}\nisready\n")
    proc.stdin.flush()
    for line in proc.stdout:
        if line.strip() == "readyok":
            break
    start = time.monotonic()
    proc.stdin.write(f"go perft {depth}\n")
    proc.stdin.flush()
    nodes = None
    for line in proc.stdout:
        if line.startswith("Nodes searched"):
            nodes = int(line.split()[-1])
            break
    elapsed = time.monotonic() - start
    proc.stdin.write("quit\n")
    proc.stdin.flush()
    proc.wait()
    return nodes, int(nodes / elapsed)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--perft", default=os.path.join(SOURCE_DIR, "build", "veskar-perft"))
    parser.add_argument("--stockfish", default="/usr/games/stockfish")
    args = parser.parse_args()

    for name, fen, depth in CASES:
        ours, theirs = [], []
        for run in range(args.runs):
            nodes, speed = veskar_speed(args.perft, fen, depth)
            sf_nodes, sf_speed = stockfish_speed(args.stockfish, fen, depth)
            if nodes != sf_nodes:
                print(f"{name}: node counts differ: veskar {nodes}, stockfish {sf_nodes}")
                return 1
            ours.append(speed)
            theirs.append(sf_speed)
            print(f"{name} depth {depth} run {run + 1}: veskar {speed / 1e6:.1f} Mnps, "
                  f"stockfish {sf_speed / 1e6:.1f} Mnps")
        ratio = statistics.median(ours) / statistics.median(theirs)
        print(f"{name}: medians veskar {statistics.median(ours) / 1e6:.1f} Mnps, stockfish "
              f"{statistics.median(theirs) / 1e6:.1f} Mnps, ratio {ratio:.2f}")
    return 0


if __name__ == "__main__":
    raise SystemExit(main())
