"""Playing strength for people, as an interface uses it: UCI_LimitStrength and UCI_Elo.

Off, and at the top of the UCI_Elo range, a search is the engine's own, node for node.
On, below the top, a search ends at a node budget that grows with the rating and may play
another of its best lines: its move is legal, comes within the clock, and the last line
shown is the one played, with its own score. The budget ends a ponder or infinite search
too, whose answer then waits for "ponderhit" or "stop", and no line is shown twice. On
the clock the answer takes a person's time; under a fixed move time it comes at that time.
The lowest ratings overlook moves: a piece left hanging is not always taken. (Clear Hash:
test_clear_hash.py.)"""

import re
import subprocess
import unittest

from uci_driver import finish, new_engine, time_scale, tool_command

MIDDLEGAME = "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10"
POSITIONS = [
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    MIDDLEGAME,
    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
    "8/5pk1/6p1/8/2Q5/6P1/5PK1/3q4 w - - 0 1",
]
# Black's queen hangs to the knight; every other move loses it for nothing.
HANGING_QUEEN = "rnb1kbnr/pppp1ppp/8/4p1q1/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3"

# Black to move after 1. e4 with 10 s + 0.1 s each: the target time of the move is
# (0.95 * 10 s - 1 s reserve + 29 * 0.1 s) / 30 = 0.38 s (30 moves planned).
CLOCK = "go wtime 10000 btime 10000 winc 100 binc 100"
CLOCK_TARGET_MS = 380
BUDGET_1400 = 1000

PV = re.compile(r"^info multipv 1 depth \d+ seldepth \d+ score (cp|mate) (-?\d+) .*? pv (\S+)")
TOTALS = re.compile(r"^info time (\d+) nodes (\d+) nps \d+")


def legal_moves(fen):
    result = subprocess.run(tool_command("veskar-perft", ["1"] + fen.split()), stdin=subprocess.DEVNULL,
                            capture_output=True, text=True, timeout=60 * time_scale())
    return {line.split(":")[0] for line in result.stdout.splitlines() if re.match(r"^[a-h][1-8][a-h][1-8]\w?:", line)}


def search(engine, fen, go):
    engine.send(f"position fen {fen}")
    engine.send(go)
    return engine.read_until(lambda line: line.startswith("bestmove"), timeout=60)


def answer(lines):
    return lines[-1].split()[1]


def final_nodes(lines):
    return [int(m.group(2)) for m in map(TOTALS.match, lines) if m][-1]


def final_time_ms(lines):
    return [int(m.group(1)) for m in map(TOTALS.match, lines) if m][-1]


def without_counters(line):
    return re.sub(r" (time|nodes|nps|cpuload) \d+", "", line)


def last_pv(lines):
    return [m for m in map(PV.match, lines) if m][-1]


class LimitOffOrAtTheTop(unittest.TestCase):
    def test_a_fixed_depth_search_is_the_engines_own(self):
        def transcript(*options):
            engine = new_engine(*options)
            lines = search(engine, MIDDLEGAME, "go depth 8")
            finish(self, engine)
            return final_nodes(lines), answer(lines), [PV.match(line).group(0) for line in lines if PV.match(line)]

        own = transcript()
        for options in ((("UCI_LimitStrength", "false"), ("UCI_Elo", "1400")),
                        (("UCI_LimitStrength", "true"), ("UCI_Elo", "2200")),
                        (("UCI_LimitStrength", "true"), ("UCI_Elo", "99999"))):
            with self.subTest(options=options):
                nodes, move, lines = transcript(*options)
                self.assertEqual((nodes, move), own[:2])
                self.assertEqual([line.split(" time ")[0] for line in lines],
                                 [line.split(" time ")[0] for line in own[2]])


class LimitOn(unittest.TestCase):
    def test_legal_moves_within_the_clock_and_the_line_played_shown_last(self):
        engine = new_engine(("UCI_LimitStrength", "true"), ("UCI_Elo", "1400"))
        for fen in POSITIONS:
            for go in ("go wtime 3000 btime 3000 winc 50 binc 50", "go depth 30", "go movetime 500"):
                with self.subTest(fen=fen, go=go):
                    lines = search(engine, fen, go)
                    move = answer(lines)
                    self.assertIn(move, legal_moves(fen))
                    self.assertEqual(last_pv(lines).group(3), move, lines[-6:])
                    # The budget of 1400 ends the search long before its depth would;
                    # the fixed time and the clock are waited for, not searched.
                    self.assertLess(final_nodes(lines), 5000, lines[-4:])
        finish(self, engine)

    def test_a_higher_rating_searches_more(self):
        engine = new_engine(("UCI_LimitStrength", "true"))
        nodes = []
        for elo in (1400, 1600, 1800, 2000):
            engine.send(f"setoption name UCI_Elo value {elo}")
            engine.send("setoption name Clear Hash")
            nodes.append(final_nodes(search(engine, MIDDLEGAME, "go depth 40")))
        self.assertEqual(nodes, sorted(nodes))
        self.assertLess(nodes[0] * 10, nodes[-1])
        finish(self, engine)

    def test_the_budget_is_one_players_whatever_the_threads(self):
        # One thread searches the budget alone, deterministically; more threads would
        # share it and leave the main thread a shallower search. They stay idle.
        def searched(threads):
            engine = new_engine(("UCI_LimitStrength", "true"), ("UCI_Elo", "1800"), ("Threads", threads))
            lines = search(engine, MIDDLEGAME, "go depth 30")
            finish(self, engine)
            return final_nodes(lines), [without_counters(line) for line in lines if line.startswith("info depth")]

        self.assertEqual(searched("4"), searched("1"))

    def test_the_choice_varies_but_never_gives_the_game_away(self):
        # A fixed seed: the twelve choices are the same at every run.
        engine = new_engine(("UCI_LimitStrength", "true"), ("UCI_Elo", "1400"), ("Vesk Strength Seed", "1"))
        openings = {answer(search(engine, POSITIONS[0], "go depth 30")) for _ in range(12)}
        self.assertGreater(len(openings), 1)
        for _ in range(5):
            self.assertEqual(answer(search(engine, HANGING_QUEEN, "go depth 30")), "f3g5")
        finish(self, engine)


class LowestRatings(unittest.TestCase):
    def test_the_lowest_rating_sometimes_overlooks_a_hanging_queen(self):
        # 800 overlooks some 30 % of the moves, the capture among them at times; a player
        # who sees it takes it. (All taken in 40 searches: odds of about one in a million.)
        engine = new_engine(("UCI_LimitStrength", "true"), ("UCI_Elo", "800"))
        moves = [answer(search(engine, HANGING_QUEEN, "go depth 30")) for _ in range(40)]
        self.assertLessEqual(set(moves), legal_moves(HANGING_QUEEN))
        self.assertLess(moves.count("f3g5"), 40, moves)
        self.assertGreaterEqual(moves.count("f3g5"), 10, moves)
        finish(self, engine)


class LimitInEverySearch(unittest.TestCase):
    def test_a_ponder_search_keeps_its_budget_and_waits_for_ponderhit(self):
        engine = new_engine(("UCI_LimitStrength", "true"), ("UCI_Elo", "1400"))
        engine.send("position startpos moves e2e4")
        engine.send("go ponder " + CLOCK[3:])
        # Pondering holds the answer however soon the budget is spent.
        engine.expect_silence_of(lambda line: line.startswith("bestmove"), 1.0)
        engine.send("ponderhit")
        lines = engine.read_until(lambda line: line.startswith("bestmove"), timeout=60)
        self.assertLess(final_nodes(lines), 2 * BUDGET_1400, lines[-4:])
        self.assertIn(answer(lines), legal_moves("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"))
        finish(self, engine)

    def test_an_infinite_search_keeps_its_budget_and_shows_each_line_once(self):
        # 1800: a budget of some 32,000 nodes, several depths of four lines each.
        engine = new_engine(("UCI_LimitStrength", "true"), ("UCI_Elo", "1800"))
        engine.send(f"position fen {MIDDLEGAME}")
        engine.send("go infinite")
        early = engine.expect_silence_of(lambda line: line.startswith("bestmove"), 1.5)
        engine.send("stop")
        lines = early + engine.read_until(lambda line: line.startswith("bestmove"), timeout=60)
        self.assertLess(final_nodes(lines), 48000, lines[-4:])
        # What the search printed, up to its final totals; after them the line played
        # is shown once more when the choice took another.
        searched = lines[:max(i for i, line in enumerate(lines) if TOTALS.match(line))]
        shown = [without_counters(line) for line in searched if line.startswith("info multipv") or
                 re.match(r"^info depth \d+$", line)]
        self.assertGreater(len([line for line in shown if line.startswith("info multipv")]), 3, lines)
        self.assertEqual(len(shown), len(set(shown)), shown)
        self.assertEqual(last_pv(lines).group(3), answer(lines))
        finish(self, engine)


class HumanPace(unittest.TestCase):
    def test_the_answer_waits_for_the_clocks_time_or_the_fixed_time(self):
        engine = new_engine(("UCI_LimitStrength", "true"), ("UCI_Elo", "1400"))
        # Waiting is what the limit does once its budget is spent: the search itself takes
        # milliseconds. At full strength the search would end from 0.6 of the target
        # time on; the limited answer comes no sooner than half of the target.
        for go, at_least_ms in ((CLOCK, CLOCK_TARGET_MS // 2), ("go movetime 400", 400 - 10)):
            with self.subTest(go=go):
                engine.send("position startpos moves e2e4")
                engine.send(go)
                lines = engine.read_until(lambda line: line.startswith("bestmove"), timeout=60)
                self.assertGreaterEqual(final_time_ms(lines), at_least_ms, lines[-4:])
                self.assertLess(final_nodes(lines), 2 * BUDGET_1400, lines[-4:])
        finish(self, engine)


if __name__ == "__main__":
    unittest.main()
