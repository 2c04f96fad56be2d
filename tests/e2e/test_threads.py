"""The parallel search as a controlling program sees it, with 4, 8 and 16 threads (the
engine runs min(Threads, processors) of them): "stop", "quit", 'go movetime', 'go depth'
and ponder with "ponderhit" all end the search, which means every worker has noticed
its stop flag, and every node count is the sum over the threads, so the counts never
fall from one line to the next."""

import re
import unittest

from uci_driver import Engine, finish, sanitized

DEPTH_END = re.compile(r"^info depth (\d+) seldepth \d+ time \d+ nodes (\d+) nps \d+$")
TOTALS = re.compile(r"^info time \d+ nodes (\d+) nps \d+ cpuload \d+$")
NODE_COUNT = re.compile(r" nodes (\d+)")
BESTMOVE = re.compile(r"^bestmove [a-h][1-8][a-h][1-8][qrbn]?( ponder [a-h][1-8][a-h][1-8][qrbn]?)?$")

MIDDLEGAME = "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10"
THREAD_SETTINGS = (4, 8, 16)
# Generous bounds: they only tell a hang from an answer, they time nothing.
ANSWER_TIMEOUT = 60


def started(threads):
    engine = Engine()
    engine.skip_banner()
    engine.send(f"setoption name Threads value {threads}")
    engine.send("isready")
    engine.expect("readyok", timeout=ANSWER_TIMEOUT)
    engine.send(f"position fen {MIDDLEGAME}")
    return engine


class ParallelSearch(unittest.TestCase):
    def test_depth_search_totals_follow_the_thread_count(self):
        depth = 4 if sanitized() else 7
        for threads in THREAD_SETTINGS:
            with self.subTest(threads=threads), started(threads) as engine:
                engine.send(f"go depth {depth}")
                lines = engine.read_until("bestmove", timeout=ANSWER_TIMEOUT)
                self.assertRegex(lines[-1], BESTMOVE)
                depth_ends = [DEPTH_END.match(line) for line in lines if DEPTH_END.match(line)]
                self.assertEqual([int(m.group(1)) for m in depth_ends], list(range(1, depth + 1)))
                counts = [int(m.group(1)) for m in map(NODE_COUNT.search, lines) if m]
                # Every line shows the nodes of all threads at that moment: never fewer
                # than the line before.
                self.assertEqual(counts, sorted(counts), lines)
                totals = [int(TOTALS.match(line).group(1)) for line in lines if TOTALS.match(line)]
                self.assertGreaterEqual(totals[-1], int(depth_ends[-1].group(2)))
                finish(self, engine)

    def test_stop_ends_an_infinite_search(self):
        for threads in THREAD_SETTINGS:
            with self.subTest(threads=threads), started(threads) as engine:
                engine.send("go infinite")
                engine.read_until("info depth 3", timeout=ANSWER_TIMEOUT)
                engine.send("stop")
                lines = engine.read_until("bestmove", timeout=ANSWER_TIMEOUT)
                self.assertRegex(lines[-1], BESTMOVE)
                # The workers are idle again: the next search runs and answers.
                engine.send("go depth 2")
                self.assertRegex(engine.read_until("bestmove", timeout=ANSWER_TIMEOUT)[-1], BESTMOVE)
                finish(self, engine)

    def test_movetime_ends_the_search(self):
        for threads in THREAD_SETTINGS:
            with self.subTest(threads=threads), started(threads) as engine:
                engine.send("go movetime 300")
                self.assertRegex(engine.read_until("bestmove", timeout=ANSWER_TIMEOUT)[-1], BESTMOVE)
                finish(self, engine)

    def test_ponderhit_turns_pondering_into_a_timed_search(self):
        for threads in THREAD_SETTINGS:
            with self.subTest(threads=threads), started(threads) as engine:
                engine.send("go ponder wtime 2000 btime 2000")
                engine.read_until("info depth 2", timeout=ANSWER_TIMEOUT)
                engine.expect_silence_of(lambda line: line.startswith("bestmove"), window=0.3)
                engine.send("ponderhit")
                self.assertRegex(engine.read_until("bestmove", timeout=ANSWER_TIMEOUT)[-1], BESTMOVE)
                finish(self, engine)

    def test_quit_during_a_search_ends_the_program(self):
        for threads in THREAD_SETTINGS:
            with self.subTest(threads=threads), started(threads) as engine:
                engine.send("go infinite")
                engine.read_until("info depth 2", timeout=ANSWER_TIMEOUT)
                engine.send("quit")
                self.assertEqual(engine.wait_exit(timeout=ANSWER_TIMEOUT), 0)
                self.assertEqual(engine.stderr_text(), "")


if __name__ == "__main__":
    unittest.main()
