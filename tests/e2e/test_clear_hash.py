"""Emptying the transposition table, as an interface does between games: the Clear Hash
button and "ucinewgame" leave the engine searching as a fresh one does, node for node,
whatever the size of its table and after a search limited in strength."""

import re
import unittest

from uci_driver import finish, new_engine

MIDDLEGAME = "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10"
TOTALS = re.compile(r"^info time \d+ nodes (\d+) nps \d+")


def searched_nodes(engine, fen=MIDDLEGAME, go="go depth 8"):
    """The nodes of the search's closing totals line."""
    engine.send(f"position fen {fen}")
    engine.send(go)
    lines = engine.read_until(lambda line: line.startswith("bestmove"), timeout=60)
    totals = [int(m.group(1)) for m in map(TOTALS.match, lines) if m]
    if not totals:
        raise AssertionError(f"no totals line: {lines}")
    return totals[-1]


class ClearHash(unittest.TestCase):
    def test_the_next_search_takes_as_many_nodes_as_a_fresh_engines(self):
        fresh = new_engine()
        first = searched_nodes(fresh)
        finish(self, fresh)

        engine = new_engine()
        self.assertEqual(searched_nodes(engine), first)
        self.assertLess(searched_nodes(engine), first)
        engine.send("setoption name Clear Hash")
        self.assertEqual(searched_nodes(engine), first)
        # After a limited search too, turned off again.
        engine.send("setoption name UCI_LimitStrength value true")
        engine.send("setoption name UCI_Elo value 1800")
        searched_nodes(engine)
        engine.send("setoption name UCI_LimitStrength value false")
        engine.send("setoption name Clear Hash")
        self.assertEqual(searched_nodes(engine), first)
        finish(self, engine)

    def test_every_size_of_table_is_emptied_by_either_command(self):
        # A table of 64 MB is emptied by several threads at once, one of 16 MB by one.
        for hash_mb in ("16", "64"):
            fresh = new_engine(("Hash", hash_mb))
            first = searched_nodes(fresh)
            finish(self, fresh)
            engine = new_engine(("Hash", hash_mb))
            for clearing in ("ucinewgame", "setoption name Clear Hash"):
                with self.subTest(hash=hash_mb, clearing=clearing):
                    searched_nodes(engine)
                    # What the table holds saves work; once emptied, it saves none.
                    self.assertLess(searched_nodes(engine), first)
                    engine.send(clearing)
                    self.assertEqual(searched_nodes(engine), first)
            finish(self, engine)


if __name__ == "__main__":
    unittest.main()
