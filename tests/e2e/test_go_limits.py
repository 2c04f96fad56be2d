"""Search limits of the go command as a controlling program sees them: depth and mate
limits, the "Search Depth" and "Search Time" options, a fixed move time, the clock of
the side to move, an empty clock, and a forced move: answered after depth 4 in a game
on the clock, searched as asked under any other limit."""

import re
import unittest

from uci_driver import sanitized, new_engine

DEPTH_START = re.compile(r"^info depth (\d+)$")
DEPTH_END = re.compile(r"^info depth (\d+) seldepth (\d+) time (\d+) nodes (\d+) nps (\d+)$")
PV = re.compile(r"^info multipv (\d+) depth (\d+) seldepth (\d+) score (cp|mate) (-?\d+)"
                r"( lowerbound| upperbound)? time (\d+) nodes (\d+)(?: nps \d+)? hashfull \d+ pv (\S+(?: \S+)*)$")
TOTALS = re.compile(r"^info time (\d+) nodes (\d+) nps (\d+) cpuload (\d+)$")
HASHFULL = re.compile(r"^info hashfull (\d+)$")
CURRMOVE = re.compile(r"^info currmove [a-h][1-8][a-h][1-8][nbrq]? currmovenumber \d+$")
BESTMOVE = re.compile(r"^bestmove [a-h][1-8][a-h][1-8][nbrq]?( ponder [a-h][1-8][a-h][1-8][nbrq]?)?$")
FORMATS = (DEPTH_START, DEPTH_END, PV, TOTALS, HASHFULL, CURRMOVE, BESTMOVE)

# White's only legal move is Kxb2.
FORCED = "k7/8/8/8/8/8/1r6/K7 w - - 0 1"
# Black's only legal move is Ke8, and Black is mated in three (Qg7, Qf7, Qc7 or Qf8).
FORCED_MATED = "3k4/2Q5/1K6/8/8/8/8/8 b - - 0 1"




def run_go(engine, go, position="position startpos", timeout=60):
    """Sends the position and the go line; returns every line up to the bestmove."""
    engine.send(position)
    engine.send(go)
    lines = engine.read_until(lambda line: line.startswith("bestmove"), timeout)
    for line in lines:
        if not any(pattern.match(line) for pattern in FORMATS):
            raise AssertionError(f"unexpected line {line!r} in {lines!r}")
    return lines


def depths_started(lines):
    return [int(m.group(1)) for m in map(DEPTH_START.match, lines) if m]


def final_time_ms(lines):
    """Time of the final totals line (the last one before the bestmove)."""
    return int(TOTALS.match(lines[-3]).group(1))


class DepthLimits(unittest.TestCase):
    def test_depth_zero_and_mate_zero_finish_depth_one(self):
        with new_engine() as engine:
            for go in ("go depth 0", "go mate 0"):
                self.assertEqual(depths_started(run_go(engine, go)), [1], go)

    def test_mate_three_searches_five_plies(self):
        with new_engine() as engine:
            self.assertEqual(depths_started(run_go(engine, "go mate 3")), [1, 2, 3, 4, 5])

    def test_search_depth_option_overrides_the_go_line(self):
        depth = 3 if sanitized() else 5
        with new_engine(("Search Depth", str(depth))) as engine:
            self.assertEqual(depths_started(run_go(engine, "go depth 1")), list(range(1, depth + 1)))
            engine.send("setoption name Search Depth value 0")
            self.assertEqual(depths_started(run_go(engine, "go depth 2")), [1, 2])

    def test_a_forced_move_is_answered_at_once_on_the_clock_only(self):
        # (go line, depths started or None for "goes past 4", score text wanted or None)
        cases = [
            ("go wtime 60000 btime 60000", [1, 2, 3, 4], None),
            ("go wtime 60000 winc 1000 btime 60000 binc 1000", [1, 2, 3, 4], None),
            ("go depth 2", [1, 2], None),
            ("go depth 20", list(range(1, 21)), "score mate -3"),
            ("go mate 3", [1, 2, 3, 4, 5], "score mate -3"),
            ("go movetime 1000", None, "score mate -3"),
            ("go nodes 500000", None, "score mate -3"),
            ("go wtime 60000 btime 60000 depth 6", [1, 2, 3, 4, 5, 6], "score mate -3"),
        ]
        with new_engine() as engine:
            for go, depths, score in cases:
                with self.subTest(go):
                    lines = run_go(engine, go, f"position fen {FORCED_MATED}")
                    started = depths_started(lines)
                    if depths is None:
                        self.assertGreater(max(started), 4, lines)
                    else:
                        self.assertEqual(started, depths, lines)
                    last_pv = [line for line in lines if PV.match(line)][-1]
                    if score is not None:
                        self.assertIn(f" {score} ", last_pv)
                    self.assertEqual(lines[-1].split()[:2], ["bestmove", "d8e8"])
            for go in ("go depth 10", "go wtime 60000 btime 60000"):
                lines = run_go(engine, go, f"position fen {FORCED}")
                self.assertEqual(depths_started(lines), [1, 2, 3, 4] if "wtime" in go else list(range(1, 11)), go)
                self.assertEqual(lines[-1].split()[:2], ["bestmove", "a1b2"])

    def test_a_forced_move_is_searched_on_under_infinite_and_the_options(self):
        with new_engine(("Search Depth", "6")) as engine:
            lines = run_go(engine, "go wtime 60000 btime 60000", f"position fen {FORCED_MATED}")
            self.assertEqual(depths_started(lines), [1, 2, 3, 4, 5, 6])
        with new_engine(("Search Time", "1")) as engine:
            lines = run_go(engine, "go wtime 60000 btime 60000", f"position fen {FORCED_MATED}")
            self.assertGreater(max(depths_started(lines)), 4)
        with new_engine() as engine:
            engine.send(f"position fen {FORCED_MATED}")
            engine.send("go infinite")
            engine.read_until("info depth 5")
            engine.send("stop")
            lines = engine.read_until("bestmove")
            self.assertEqual(lines[-1].split()[:2], ["bestmove", "d8e8"])


class TimeLimits(unittest.TestCase):
    def test_movetime_ends_by_its_limit(self):
        with new_engine(("Move Overhead", "0")) as engine:
            # Without a limit the search would run on to depth 63; the read's time-out
            # (generous: the limit is noticed within 10000 nodes) shows that it ends.
            lines = run_go(engine, "go movetime 500", timeout=5)
            self.assertGreaterEqual(final_time_ms(lines), 500)
            # The overhead is kept in hand: the search ends that much earlier.
            engine.send("setoption name Move Overhead value 300")
            lines = run_go(engine, "go movetime 500", timeout=5)
            self.assertGreaterEqual(final_time_ms(lines), 200)
            self.assertLess(final_time_ms(lines), 500)

    def test_search_time_option_overrides_the_clock(self):
        with new_engine(("Search Time", "1"), ("Move Overhead", "0")) as engine:
            lines = run_go(engine, "go wtime 600000 btime 600000 movetime 100")
            self.assertGreaterEqual(final_time_ms(lines), 1000)
            self.assertLess(final_time_ms(lines), 10000)

    def test_an_empty_clock_finishes_the_first_line(self):
        with new_engine() as engine:
            self.assertEqual(depths_started(run_go(engine, "go wtime 0 btime 60000")), [1])
            # A clock below the overhead leaves nothing to spend either.
            self.assertEqual(depths_started(run_go(engine, "go wtime 5")), [1])

    def test_a_missing_own_clock_is_an_empty_one(self):
        with new_engine() as engine:
            # White to move and only Black's clock: the engine moves at once.
            self.assertEqual(depths_started(run_go(engine, "go btime 1000")), [1])
            lines = run_go(engine, "go wtime 1000", "position startpos moves e2e4")
            self.assertEqual(depths_started(lines), [1])
            # With no clock at all there is no limit: the search runs until stop.
            engine.send("position startpos")
            engine.send("go winc 100")
            engine.read_until("info depth 3")
            engine.expect_silence_of(lambda line: line.startswith("bestmove"), 0.5)
            engine.send("stop")
            engine.read_until("bestmove")

if __name__ == "__main__":
    unittest.main()
