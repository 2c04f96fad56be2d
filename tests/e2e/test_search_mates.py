"""Mates found by the search: each position is solved with its only winning first
move and the exact "score mate N" (moves to mate), for either side to move."""

import unittest

from uci_driver import Engine

# (FEN, moves to mate, the only first move that mates in that many)
MATES = [
    ("r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1", 2, "d5f6"),
    ("r1bq2r1/b4pk1/p1pp1p2/1p2pP2/1P2P1PB/3P4/1PPQ2P1/R3K2R w - - 0 1", 2, "d2h6"),
    ("6k1/pp4p1/2p5/2bp4/8/P5Pb/1P3rrP/2BRRN1K b - - 0 1", 2, "g2g1"),
    ("1rb4r/pkPp3p/1b1P3n/1Q6/N3Pp2/8/P1P3PP/7K w - - 1 1", 2, "b5d5"),
    ("4r1k1/pQ3pp1/7p/4q3/4r3/P7/1P2nPPP/2BR1R1K b - - 0 1", 2, "e5h2"),
    ("r1b1kb1r/pppp1ppp/5q2/4n3/3KP3/2N3PN/PPP4P/R1BQ1B1R b kq - 0 1", 3, "f8c5"),
    ("2r3k1/p4p2/3Rp2p/1p2P1pK/8/1P4P1/P3Q2P/1q6 b - - 0 1", 3, "b1g6"),
    ("r3k2r/ppp2Npp/1b5n/4p2b/2B1P2q/BQP2P2/P5PP/RN5K w kq - 1 1", 3, "c4b5"),
    ("3r1r1k/1p3p1p/p2p4/4n1NN/6bQ/1BPq4/P3p1PP/1R5K w - - 0 1", 3, "g5f7"),
]


def last_pv_line(lines):
    pv = [line for line in lines if line.startswith("info multipv 1 ")]
    return pv[-1] if pv else None


class Mates(unittest.TestCase):
    def solve(self, engine, fen, go):
        engine.send("ucinewgame")
        engine.send(f"position fen {fen}")
        engine.send(go)
        return engine.read_until("bestmove", timeout=60)

    def test_mate_search_finds_the_mating_move_and_its_distance(self):
        with Engine() as engine:
            engine.skip_banner()
            engine.send("setoption name Threads value 1")
            for fen, moves, first in MATES:
                with self.subTest(fen=fen):
                    lines = self.solve(engine, fen, f"go mate {moves}")
                    pv = last_pv_line(lines)
                    self.assertIsNotNone(pv, lines)
                    self.assertIn(f" score mate {moves} ", pv)
                    self.assertIn(f" pv {first}", pv)
                    self.assertTrue(lines[-1].startswith(f"bestmove {first}"), lines[-1])
            engine.send("quit")
            self.assertEqual(engine.wait_exit(), 0)

    def test_deeper_search_keeps_the_shortest_mate(self):
        # Searching beyond the mate's depth must not lose or lengthen it.
        fen, moves, first = MATES[1]
        with Engine() as engine:
            engine.skip_banner()
            engine.send("setoption name Threads value 1")
            lines = self.solve(engine, fen, "go depth 7")
            self.assertIn(f" score mate {moves} ", last_pv_line(lines))
            self.assertTrue(lines[-1].startswith(f"bestmove {first}"), lines[-1])
            self.assertIn("info depth 7 seldepth ", "\n".join(lines))

    def test_mated_side_reports_a_negative_mate(self):
        # After the winning first move the defender sees itself mated in moves - 1.
        with Engine() as engine:
            engine.skip_banner()
            engine.send("setoption name Threads value 1")
            engine.send("position fen r1bq2r1/b4pk1/p1pp1p2/1p2pP2/1P2P1PB/3P4/1PPQ2P1/R3K2R w - - 0 1 moves d2h6")
            engine.send("go depth 4")
            lines = engine.read_until("bestmove", timeout=60)
            self.assertIn(" score mate -1 ", last_pv_line(lines))
            self.assertEqual(lines[-1], "bestmove g7h6 ponder h4f6")


if __name__ == "__main__":
    unittest.main()
