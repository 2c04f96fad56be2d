"""Playing strength for people, as an interface uses it: UCI_LimitStrength and UCI_Elo.

Off, and at the top of the UCI_Elo range, a search is the engine's own, node for node.
On, below the top, a search ends at a node budget that grows with the rating and may play
another of its best lines: its move is legal, comes within the clock, and the last line
shown is the one played, with its own score. (Clear Hash: test_clear_hash.py.)"""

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

PV = re.compile(r"^info multipv 1 depth \d+ seldepth \d+ score (cp|mate) (-?\d+) .*? pv (\S+)")
TOTALS = re.compile(r"^info time \d+ nodes (\d+) nps \d+")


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
    return [int(m.group(1)) for m in map(TOTALS.match, lines) if m][-1]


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
            for go in ("go wtime 3000 btime 3000 winc 50 binc 50", "go depth 30", "go movetime 5000"):
                with self.subTest(fen=fen, go=go):
                    lines = search(engine, fen, go)
                    move = answer(lines)
                    self.assertIn(move, legal_moves(fen))
                    self.assertEqual(last_pv(lines).group(3), move, lines[-6:])
                    # The budget of the lowest rating ends the search long before its
                    # depth, fixed time or clock would.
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

    def test_the_choice_varies_but_never_gives_the_game_away(self):
        engine = new_engine(("UCI_LimitStrength", "true"), ("UCI_Elo", "1400"))
        openings = {answer(search(engine, POSITIONS[0], "go depth 30")) for _ in range(12)}
        self.assertGreater(len(openings), 1)
        for _ in range(5):
            self.assertEqual(answer(search(engine, HANGING_QUEEN, "go depth 30")), "f3g5")
        finish(self, engine)


if __name__ == "__main__":
    unittest.main()
