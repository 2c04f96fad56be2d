"""Searches that meet the command loop's holds and endings beyond the basic held-bestmove
cases: an infinite search that has run out of moves on its own, an infinite search that
goes on past its depth limit, a ponder search turned into a timed one whose budget is
already spent, and the end of input while a search runs."""

import time
import unittest

from uci_driver import Engine, EngineError

# Black is checkmated: the search has no root move and ends at once.
MATED = "7k/6Q1/6K1/8/8/8/8/8 b - - 0 1"


def new_engine():
    engine = Engine()
    engine.skip_banner()
    engine.send("setoption name Threads value 2")
    engine.sync()
    return engine


def no_bestmove_for(engine, seconds):
    """Reads for `seconds`; fails on a bestmove line."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            line = engine.read_line(timeout=0.1)
        except EngineError:
            continue
        if line.startswith("bestmove"):
            raise AssertionError(f"bestmove while the search must go on: {engine.transcript[-10:]}")


def final_report(engine):
    """After stop or ponderhit: the totals, hashfull and bestmove lines, in this order,
    with the line of the answer between the last two when it was not the last shown, or
    the result of a finished game (a score of depth 0) there."""
    lines = engine.read_until("bestmove")
    tail = [line for line in lines[-4:]
            if not line.startswith("info multipv 1 ") and not line.startswith("info depth 0 score ")][-3:]
    if lines[-2].startswith("info multipv 1 "):
        assert lines[-1].split()[1] == lines[-2].split(" pv ")[1].split()[0], lines
    assert tail[0].startswith("info time "), lines
    assert tail[1].startswith("info hashfull "), lines
    return tail[2]


class HeldSearches(unittest.TestCase):
    def test_a_finished_infinite_search_sends_nothing_until_stop(self):
        with new_engine() as engine:
            engine.send(f"position fen {MATED}")
            engine.send("go infinite")
            engine.expect_silence(0.5)
            engine.send("go depth 1")
            engine.expect_silence(0.3)
            engine.send("stop")
            self.assertEqual(final_report(engine), "bestmove (none)")
            self.assertEqual(engine.output_after("stop"), [])

    def test_infinite_goes_on_past_its_depth_limit(self):
        with new_engine() as engine:
            engine.send("position startpos")
            engine.send("go infinite depth 2")
            engine.read_until(lambda line: line == "info depth 4", 60)
            engine.send("stop")
            final_report(engine)

    def test_ponderhit_after_the_budget_has_run_out_ends_the_search(self):
        with new_engine() as engine:
            engine.send("position startpos moves e2e4")
            # 3 s on the clock: the hard limit (0.925 s) is long gone at the hit.
            engine.send("go ponder wtime 3000 btime 3000")
            no_bestmove_for(engine, 1.5)
            # Without the hit's effect the search would run on to depth 63: the read's
            # time-out shows that it ends.
            engine.send("ponderhit")
            self.assertRegex(final_report(engine), r"^bestmove [a-h][1-8][a-h][1-8]")

    def test_ponderhit_releases_a_finished_ponder_search(self):
        with new_engine() as engine:
            engine.send(f"position fen {MATED}")
            engine.send("go ponder btime 5000")
            engine.expect_silence(0.5)
            engine.send("ponderhit")
            self.assertEqual(final_report(engine), "bestmove (none)")
            self.assertEqual(engine.output_after("ponderhit", "stop"), [])


class Endings(unittest.TestCase):
    def test_end_of_input_during_a_search_ends_with_status_zero(self):
        with new_engine() as engine:
            engine.send("position startpos")
            engine.send("go infinite")
            engine.read_until("info depth 2", 30)
            engine.close_stdin()
            self.assertEqual(engine.wait_exit(timeout=5), 0)
            self.assertEqual(engine.stderr_text(), "")


if __name__ == "__main__":
    unittest.main()
