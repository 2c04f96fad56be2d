"""Inputs that once broke the engine (found by the fuzz targets in fuzz/), replayed
through the built program: each now draws the engine's designed answer, a fatal message
with status 1 for an impossible position, or the ordinary answers otherwise."""

import os
import tempfile
import unittest

from uci_driver import Engine


class ImpossiblePositions(unittest.TestCase):
    # A king checked by three men: the move generators know two checkers at most and took
    # a king step along the third checker's line for legal (after e4e3 here, the king was
    # still in check by the rook on e8).
    TRIPLE_CHECKS = [
        "4r3/2N5/6qk/8/1qr1K3/7p/8/8 w - -",   # the fuzzer's input
        "4k3/8/8/8/r3K2r/8/8/4r3 w - - 0 1",    # three rooks
        "4k3/8/8/3p4/4K3/8/5n2/4r3 w - - 0 1",  # pawn, knight and rook
    ]

    def test_check_by_three_men_is_an_illegal_position(self):
        for fen in self.TRIPLE_CHECKS:
            with self.subTest(fen=fen), Engine() as engine:
                engine.skip_banner()
                engine.send(f"position fen {fen}")
                engine.send("isready")   # never executed
                self.assertEqual(engine.wait_exit(), 1)
                self.assertEqual(engine.remaining_output(), [])
                self.assertEqual(engine.stderr_text(), "board_init_list(): illegal position\n")

    def test_double_check_is_still_accepted(self):
        with Engine() as engine:
            engine.skip_banner()
            engine.send("position fen 4k3/8/8/8/8/3n4/8/r3K3 w - - 0 1")
            engine.send("isready")
            engine.expect("readyok")
            engine.send("quit")
            self.assertEqual(engine.wait_exit(), 0)
            self.assertEqual(engine.stderr_text(), "")


class ExtremeOptionValues(unittest.TestCase):
    # The setoption fuzzer's input: out-of-range evaluation and margin values overflowed
    # the evaluation at the first search (the sanitizer build stopped on it). The search
    # now runs with the values bounded by their advertised ranges and answers as usual.
    SETTINGS = [
        "setoption name Material value -400",
        "setoption name Futility Margin value -100",
        "setoption name QO value -2000000000",
        "setoption name Piece Activity value 99999999999",
        "setoption name NullMove Reduction value 2147483647",
        "setoption name Delta Margin value -2147483648",
    ]

    def test_search_with_extreme_values_answers_bestmove(self):
        with Engine() as engine:
            engine.skip_banner()
            for line in self.SETTINGS:
                engine.send(line)
            engine.send("position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1")
            engine.send("go depth 3")
            line = engine.read_until("bestmove ")[-1]
            self.assertRegex(line, r"^bestmove [a-h][1-8][a-h][1-8][nbrq]?( ponder \S+)?$")
            engine.send("quit")
            self.assertEqual(engine.wait_exit(), 0)
            self.assertEqual(engine.stderr_text(), "")


class BookFilePaths(unittest.TestCase):
    # "BookFile" naming a directory ended the engine at the first book probe with
    # "read_integer(): fgetc(): Is a directory"; naming a pipe ended it at once with
    # "book_open(): fseek(): Illegal seek". Such a book now stays closed and go searches.
    def test_directory_and_pipe_are_no_books(self):
        with tempfile.TemporaryDirectory() as directory:
            for path in (directory, "/dev/stdin"):
                with self.subTest(path=path), Engine() as engine:
                    engine.skip_banner()
                    engine.send("setoption name OwnBook value true")
                    engine.send(f"setoption name BookFile value {path}")
                    engine.send("position startpos")
                    engine.send("go depth 1")
                    line = engine.read_until("bestmove ")[-1]
                    self.assertRegex(line, r"^bestmove [a-h][1-8][a-h][1-8][nbrq]?( ponder \S+)?$")
                    engine.send("quit")
                    self.assertEqual(engine.wait_exit(), 0)
                    self.assertEqual(engine.stderr_text(), "")


if __name__ == "__main__":
    unittest.main()
