"""Search reports beyond the basic sequence: the slots of three principal variations
over the iterations, "score mate 1", the once-a-second totals and hashfull lines, the
current-move line (never in the first second), and the bestmove with its ponder move."""

import re
import unittest

from uci_driver import sanitized, new_engine

DEPTH_END = re.compile(r"^info depth (\d+) seldepth (\d+) time (\d+) nodes (\d+) nps (\d+)$")
PV = re.compile(r"^info multipv (\d+) depth (\d+) seldepth (\d+) score (cp|mate) (-?\d+)"
                r"( lowerbound| upperbound)? time (\d+) nodes (\d+)(?: nps \d+)? hashfull \d+ pv (\S+(?: \S+)*)$")
TOTALS = re.compile(r"^info time (\d+) nodes (\d+) nps (\d+) cpuload (\d+)$")
HASHFULL = re.compile(r"^info hashfull (\d+)$")

MATE_IN_ONE = "6k1/5ppp/8/8/8/8/8/R6K w - - 0 1"       # Ra8#


class Pv:
    def __init__(self, line):
        m = PV.match(line)
        assert m, line
        self.multipv, self.depth = int(m.group(1)), int(m.group(2))
        self.kind, self.value = m.group(4), int(m.group(5))
        self.moves = m.group(9).split()




def run_go(engine, position, go, timeout=120):
    engine.send(position)
    engine.send(go)
    return engine.read_until(lambda line: line.startswith("bestmove"), timeout)


def groups(lines):
    """The multi-PV reports, each a list of Pv: a report starts with its multipv 1 line
    and runs over the multipv lines that follow it."""
    result = []
    for line in lines:
        if PV.match(line):
            pv = Pv(line)
            if pv.multipv == 1 or not result:
                result.append([])
            result[-1].append(pv)
        elif result and result[-1]:
            result.append([])
    return [report for report in result if report]


class MultiPv(unittest.TestCase):
    def test_three_lines_sorted_into_their_slots(self):
        depth = 4 if sanitized() else 5
        with new_engine(("MultiPV", "3")) as engine:
            lines = run_go(engine, "position startpos", f"go depth {depth}")
        reports = groups(lines)
        for report in reports:
            self.assertEqual([pv.multipv for pv in report], [1, 2, 3])
        # Depth 1 is printed once, complete.
        self.assertEqual(sum(1 for report in reports if report[0].depth == 1), 1)
        # The report before each depth-end line holds that depth's three lines: distinct
        # first moves, best score first.
        for index, line in enumerate(lines):
            m = DEPTH_END.match(line)
            if not m:
                continue
            last = groups(lines[:index + 1])[-1]
            self.assertEqual({pv.depth for pv in last}, {int(m.group(1))}, last)
            self.assertEqual(len({pv.moves[0] for pv in last}), 3)
            scores = [pv.value for pv in last]
            self.assertEqual(scores, sorted(scores, reverse=True))
        # The first report of the deepest iteration still shows the previous depth below.
        first_of_last = next(report for report in reports if report[0].depth == depth)
        self.assertEqual([pv.depth for pv in first_of_last], [depth, depth - 1, depth - 1])

class Scores(unittest.TestCase):
    def test_mate_in_one(self):
        with new_engine() as engine:
            lines = run_go(engine, f"position fen {MATE_IN_ONE}", "go depth 4")
        last = groups(lines)[-1][-1]
        self.assertEqual((last.kind, last.value, last.moves), ("mate", 1, ["a1a8"]))
        self.assertEqual(lines[-1], "bestmove a1a8")

class Totals(unittest.TestCase):
    def test_periodic_totals_and_hashfull(self):
        with new_engine() as engine:
            lines = run_go(engine, "position startpos", "go movetime 2500")
        totals = [index for index, line in enumerate(lines) if TOTALS.match(line)]
        self.assertGreaterEqual(len(totals), 2, lines)   # at least one periodic and the final
        self.assertEqual(totals[-1], len(lines) - 3)
        for index in totals:
            self.assertTrue(HASHFULL.match(lines[index + 1]), lines[index:index + 2])
            self.assertLessEqual(int(HASHFULL.match(lines[index + 1]).group(1)), 1000)
        times = [int(TOTALS.match(lines[index]).group(1)) for index in totals]
        self.assertGreaterEqual(times[0], 1000)   # the first comes once a second has passed
        self.assertEqual(times, sorted(times))

    def test_no_current_move_line_in_the_first_second(self):
        with new_engine() as engine:
            lines = run_go(engine, "position startpos", "go movetime 700")
        self.assertFalse([line for line in lines if line.startswith("info currmove")])

    def test_current_move_lines_name_root_moves(self):
        start_moves = {f + "2" + f + r for f in "abcdefgh" for r in "34"} | {"b1a3", "b1c3", "g1f3", "g1h3"}
        with new_engine() as engine:
            lines = run_go(engine, "position startpos", "go movetime 3000")
        current = [line.split() for line in lines if line.startswith("info currmove")]
        self.assertTrue(current, "no current-move line in a three-second search")
        for words in current:
            self.assertEqual((words[0], words[1], words[3]), ("info", "currmove", "currmovenumber"), words)
            self.assertIn(words[2], start_moves)
            self.assertTrue(1 <= int(words[4]) <= 20, words)

    def test_bestmove_ponders_on_the_second_move_of_the_line(self):
        depth = 4 if sanitized() else 6
        with new_engine() as engine:
            seen_ponder = False
            for position in ("position startpos", "position startpos moves e2e4 e7e5 g1f3"):
                lines = run_go(engine, position, f"go depth {depth}")
                best = groups(lines)[-1][0]
                expected = "bestmove " + best.moves[0]
                if len(best.moves) > 1:
                    expected += " ponder " + best.moves[1]
                    seen_ponder = True
                self.assertEqual(lines[-1], expected)
            self.assertTrue(seen_ponder)


if __name__ == "__main__":
    unittest.main()
