"""The search as a controlling program sees it: the report sequence of a depth-1
search, a forced move searched to depth 4, multi-PV lines limited by the legal moves,
a position without moves, a stop during an infinite search (with and without worker
threads), and a fixed-depth search that gives the same answer every time."""

import re
import unittest

from uci_driver import Engine, sanitized

DEPTH_END = re.compile(r"^info depth (\d+) seldepth \d+ time \d+ nodes \d+ nps \d+$")
PV_LINE = re.compile(r"^info multipv (\d+) depth (\d+) seldepth \d+ score (cp|mate) -?\d+ "
                     r"(?:(?:lowerbound|upperbound) )?time \d+ nodes \d+ (?:nps \d+ )?hashfull \d+ pv [a-h1-8qrbn ]+$")
TOTALS = re.compile(r"^info time \d+ nodes \d+ nps \d+ cpuload \d+$")


def started(threads=1):
    engine = Engine()
    engine.skip_banner()
    engine.send(f"setoption name Threads value {threads}")
    return engine


class SearchReports(unittest.TestCase):
    def test_depth_one_search_reports_then_answers(self):
        with started() as engine:
            engine.send("position startpos")
            engine.send("go depth 1")
            lines = engine.read_until("bestmove")
            self.assertEqual(lines[0], "info depth 1")
            pv = [line for line in lines if line.startswith("info multipv")]
            self.assertGreaterEqual(len(pv), 1)
            for line in pv:
                self.assertRegex(line, PV_LINE)
                self.assertTrue(line.startswith("info multipv 1 depth 1 "), line)
            depth_end = [line for line in lines if DEPTH_END.match(line)]
            self.assertEqual(len(depth_end), 1, lines)
            self.assertRegex(lines[-3], TOTALS)
            self.assertRegex(lines[-2], r"^info hashfull \d+$")
            best = lines[-1].split()
            self.assertEqual(best[0], "bestmove")
            # The answer is the move of the last principal variation reported.
            self.assertEqual(best[1], pv[-1].split(" pv ")[1].split()[0])
            self.assertNotIn("info depth 2", lines)
            engine.send("quit")
            self.assertEqual(engine.wait_exit(), 0)

    def test_forced_move_is_searched_to_depth_four(self):
        with started() as engine:
            engine.send("position fen 7k/8/6KQ/8/8/8/8/8 b - - 0 1")
            engine.send("go wtime 600000 btime 600000")
            lines = engine.read_until("bestmove", timeout=30)
            depths = [int(DEPTH_END.match(line).group(1)) for line in lines if DEPTH_END.match(line)]
            self.assertEqual(depths, [1, 2, 3, 4])
            self.assertTrue(lines[-1].startswith("bestmove h8g8"), lines[-1])

    def test_multipv_is_limited_by_the_legal_moves(self):
        # Two legal moves (Kb7 is covered): MultiPV 3 shows two lines per depth.
        with started() as engine:
            engine.send("setoption name MultiPV value 3")
            engine.send("position fen k7/8/2K5/8/8/8/8/8 b - - 0 1")
            engine.send("go depth 3")
            lines = engine.read_until("bestmove", timeout=30)
            numbers = {int(PV_LINE.match(line).group(1)) for line in lines if PV_LINE.match(line)}
            self.assertEqual(numbers, {1, 2})
            last_depth = [line for line in lines if line.startswith("info multipv") and " depth 3 " in line]
            firsts = {line.split(" pv ")[1].split()[0] for line in last_depth[-2:]}
            self.assertEqual(firsts, {"a8a7", "a8b8"})

    def test_multipv_lines_never_repeat_a_first_move(self):
        with started() as engine:
            engine.send("setoption name MultiPV value 4")
            engine.send("position startpos")
            engine.send("go depth 4")
            lines = engine.read_until("bestmove", timeout=60)
            final = [line for line in lines if line.startswith("info multipv")][-4:]
            self.assertEqual([int(PV_LINE.match(l).group(1)) for l in final], [1, 2, 3, 4])
            firsts = [line.split(" pv ")[1].split()[0] for line in final]
            self.assertEqual(len(set(firsts)), 4, final)
            scores = [int(line.split(" score cp ")[1].split()[0]) for line in final]
            self.assertEqual(scores, sorted(scores, reverse=True))

    def test_position_without_moves_answers_its_result_and_no_move(self):
        for fen, result in (("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "cp 0"),      # stalemate
                            ("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "mate 0")):   # checkmate
            with self.subTest(fen=fen), started() as engine:
                engine.send(f"position fen {fen}")
                engine.send("go depth 5")
                lines = engine.read_until("bestmove")
                self.assertFalse([l for l in lines if l.startswith("info multipv")], lines)
                self.assertEqual([l for l in lines if l.startswith("info depth")], [f"info depth 0 score {result}"])
                self.assertEqual(lines[-2:], [f"info depth 0 score {result}", "bestmove (none)"])


class SearchStops(unittest.TestCase):
    def stop_infinite(self, threads):
        with started(threads) as engine:
            engine.send("position startpos moves e2e4 e7e5")
            engine.send("go infinite")
            engine.read_until("info depth 3", timeout=30)
            engine.expect_silence_of(lambda line: line.startswith("bestmove"), window=0.3)
            engine.send("stop")
            lines = engine.read_until("bestmove", timeout=30)
            self.assertRegex(lines[-1], r"^bestmove [a-h][1-8][a-h][1-8]( ponder [a-h][1-8][a-h][1-8])?$")
            engine.send("isready")
            engine.expect("readyok")
            # The engine searches again after a stopped search.
            engine.send("go depth 2")
            engine.read_until("bestmove", timeout=30)
            engine.send("quit")
            self.assertEqual(engine.wait_exit(), 0)
            self.assertEqual(engine.stderr_text(), "")

    def test_stop_ends_an_infinite_search(self):
        self.stop_infinite(1)

    def test_stop_ends_an_infinite_search_with_workers(self):
        self.stop_infinite(3)

    def test_workers_join_a_depth_limited_search(self):
        with started(4) as engine:
            engine.send("position startpos")
            engine.send("go depth 6" if not sanitized() else "go depth 4")
            lines = engine.read_until("bestmove", timeout=60)
            self.assertRegex(lines[-1], r"^bestmove [a-h][1-8][a-h][1-8]")
            # A second search wakes the same workers again.
            engine.send("go depth 3")
            engine.read_until("bestmove", timeout=60)
            engine.send("quit")
            self.assertEqual(engine.wait_exit(), 0)
            self.assertEqual(engine.stderr_text(), "")


class Reproducible(unittest.TestCase):
    def test_single_thread_search_repeats_exactly(self):
        def run():
            with started() as engine:
                engine.send("position fen r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3")
                engine.send("go depth 6" if not sanitized() else "go depth 4")
                lines = engine.read_until("bestmove", timeout=60)
                return [re.sub(r" time \d+| nps \d+| cpuload \d+", "", line) for line in lines
                        if not line.startswith("info currmove") and not TOTALS.match(line)]
        self.assertEqual(run(), run())


if __name__ == "__main__":
    unittest.main()
