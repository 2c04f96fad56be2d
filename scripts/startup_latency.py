#!/usr/bin/env python3
"""Start-up latency, measured by hand (not a test): the time from starting the engine
to "uciok", and to "readyok" after the first "isready" (which allocates the tables and
starts the workers), with the default "Hash" and with "Hash" 1024.

    scripts/startup_latency.py [runs]      (VESKAR_ENGINE: default build/veskar-linux)

Prints the median and the range over the runs, in milliseconds.
"""

import argparse
import statistics
import time

from uci_driver import Engine


def one_run(hash_mb):
    start = time.monotonic()
    with Engine() as engine:
        engine.send("uci")
        engine.read_until(lambda line: line == "uciok")
        uciok = time.monotonic() - start
        if hash_mb is not None:
            engine.send(f"setoption name Hash value {hash_mb}")
        ready_start = time.monotonic()
        engine.send("isready")
        engine.read_until(lambda line: line == "readyok", timeout=120)
        readyok = time.monotonic() - ready_start
        engine.send("quit")
        engine.wait_exit()
    return uciok * 1000.0, readyok * 1000.0


def summary(values):
    return f"median {statistics.median(values):8.1f} ms  (min {min(values):.1f}, max {max(values):.1f})"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("runs", type=int, nargs="?", default=7, help="runs of each measurement (default 7)")
    runs = parser.parse_args().runs
    if runs < 1:
        parser.error("runs must be at least 1")
    for label, hash_mb in (("default Hash", None), ("Hash 1024", 1024)):
        results = [one_run(hash_mb) for _ in range(runs)]
        print(f"{label:13s} start -> uciok:            {summary([r[0] for r in results])}")
        print(f"{label:13s} first isready -> readyok:  {summary([r[1] for r in results])}")


if __name__ == "__main__":
    main()
