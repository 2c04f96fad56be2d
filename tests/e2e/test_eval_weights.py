"""An evaluation weight set with "setoption" counts from the next search, whatever the
engine has searched before: the material and pawn entries it has kept from earlier
searches, computed under the old weights, are not used again. The depth-1 score after a
change equals that of a fresh engine started with the new value."""

import re
import unittest

from uci_driver import new_engine

PV = re.compile(r"^info multipv 1 depth 1 .* score (cp|mate) (-?\d+) .* pv ")

PAWN_ENDING = "4k3/pp3ppp/8/3P4/8/8/PP3PPP/4K3 w - - 0 1"
PASSER = "6k1/5ppp/8/8/1P6/8/5PPP/6K1 w - - 0 1"
MIDDLEGAME = "r1bq1rk1/pp3ppp/2n2n2/3p4/3P4/2NB1N2/PP3PPP/R2Q1RK1 w - - 0 10"
OPENING = "rnbqkb1r/pp3ppp/4pn2/2pp4/3P4/2P1PN2/PP3PPP/RNBQKB1R w KQkq - 0 1"
ATTACK = "r1b2rk1/pp3ppp/2n5/3q4/3P2Q1/2NB4/PP3PPP/R4RK1 w - - 0 1"
# Each weight with a position whose depth-1 score it changes.
CHANGES = [
    ("Material", "200", PAWN_ENDING), ("Pawn Structure", "300", PAWN_ENDING), ("Passed Pawns", "250", PASSER),
    ("King Safety", "400", ATTACK), ("Piece Activity", "300", MIDDLEGAME), ("Piece Square Activity", "0", OPENING),
]




def depth_one_score(engine, fen):
    engine.send(f"position fen {fen}")
    engine.send("go depth 1")
    lines = engine.read_until("bestmove")
    return [PV.match(line).group(2) for line in lines if PV.match(line)][-1]


class WeightsTakeEffect(unittest.TestCase):
    def test_a_changed_weight_scores_as_in_a_fresh_engine(self):
        for name, value, fen in CHANGES:
            with self.subTest(option=name):
                with new_engine((name, value)) as fresh:
                    expected = depth_one_score(fresh, fen)
                with new_engine() as engine:
                    before = depth_one_score(engine, fen)
                    engine.send(f"position fen {fen}")
                    engine.send("go depth 4")   # fills the caches under the old weight
                    engine.read_until("bestmove")
                    engine.send(f"setoption name {name} value {value}")
                    # A new game empties the transposition table, whose scores are also
                    # of the old weight; it leaves the evaluation's own caches alone.
                    engine.send("ucinewgame")
                    self.assertEqual(depth_one_score(engine, fen), expected)
                self.assertNotEqual(before, expected, "the change must matter in this position")

if __name__ == "__main__":
    unittest.main()
