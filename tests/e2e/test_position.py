"""The position command as a controlling program uses it: the start position, a FEN
with and without moves, promotions, blanks between moves, and input that is not a
legal move list (which ends the list where it goes wrong and never harms the engine).

The position the engine holds is observed through the move it answers to "go depth 1":
each case is built so that the legal moves of the expected position are told apart
from those of the positions a faulty reading would leave (other side to move, or a
single legal reply).
"""

import unittest

from uci_driver import Engine, sanitized

START_WHITE = set(
    "a2a3 a2a4 b1a3 b1c3 b2b3 b2b4 c2c3 c2c4 d2d3 d2d4 e2e3 e2e4 f2f3 f2f4 g1f3 g1h3 "
    "g2g3 g2g4 h2h3 h2h4".split())
# Black's replies to 1. e2e4.
AFTER_E4 = set(
    "a7a5 a7a6 b7b5 b7b6 b8a6 b8c6 c7c5 c7c6 d7d5 d7d6 e7e5 e7e6 f7f5 f7f6 g7g5 g7g6 "
    "g8f6 g8h6 h7h5 h7h6".split())
# White's moves after 1. e2e4 e7e5.
AFTER_E4_E5 = set(
    "a2a3 a2a4 b1a3 b1c3 b2b3 b2b4 c2c3 c2c4 d1e2 d1f3 d1g4 d1h5 d2d3 d2d4 e1e2 f1a6 "
    "f1b5 f1c4 f1d3 f1e2 f2f3 f2f4 g1e2 g1f3 g1h3 g2g3 g2g4 h2h3 h2h4".split())

# White promotes on e8; only a queen checks the king on a8 and leaves it one move.
PROMOTION_FEN = "k7/4P3/2K5/8/8/8/8/8 w - - 0 1"
PROMOTION_WHITE = set("c6b5 c6b6 c6c5 c6c7 c6d5 c6d6 c6d7 e7e8b e7e8n e7e8q e7e8r".split())


class PositionCommand(unittest.TestCase):
    def setUp(self):
        self.engine = Engine()
        self.engine.skip_banner()

    def tearDown(self):
        self.engine.kill()

    def answer(self, *lines):
        """Send the lines, then "go depth 1"; return the bestmove's move."""
        for line in lines:
            self.engine.send(line)
        self.engine.send("go depth 1")
        found = self.engine.read_until("bestmove", timeout=30)
        words = found[-1].split()
        self.assertGreaterEqual(len(words), 2, found[-1])
        return words[1]

    def quit_cleanly(self):
        self.engine.send("quit")
        self.assertEqual(self.engine.wait_exit(), 0)
        self.assertEqual(self.engine.stderr_text(), "")

    def test_start_position_whatever_the_words_before_moves(self):
        self.assertIn(self.answer("position startpos"), START_WHITE)
        self.assertIn(self.answer("position startpos moves e2e4 e7e5"), AFTER_E4_E5)
        # Without "fen " the start position is used, whatever else the line says.
        self.assertIn(self.answer("position xyz moves e2e4"), AFTER_E4)
        self.assertIn(self.answer("position moves e2e4"), AFTER_E4)
        self.quit_cleanly()

    def test_fen_with_and_without_moves(self):
        self.assertIn(self.answer("position fen " + PROMOTION_FEN), PROMOTION_WHITE)
        self.assertEqual(self.answer("position fen " + PROMOTION_FEN + " moves e7e8q"), "a8a7")
        self.assertIn(self.answer("position fen " + PROMOTION_FEN + " moves e7e8n"), {"a8a7", "a8b8"})
        # A FEN that ends after the en-passant field is complete.
        self.assertEqual(self.answer("position fen k7/4P3/2K5/8/8/8/8/8 w - - moves e7e8q"), "a8a7")
        self.quit_cleanly()

    def test_blanks_between_moves_are_skipped(self):
        self.assertIn(self.answer("position startpos moves e2e4     e7e5"), AFTER_E4_E5)
        self.assertIn(self.answer("position startpos moves    e2e4 e7e5   "), AFTER_E4_E5)
        # "e7e8" followed by a blank is a plain move, which is no move here: the list
        # ends before it and White is still to move.
        self.assertIn(self.answer("position fen " + PROMOTION_FEN + " moves e7e8 c6c7"), PROMOTION_WHITE)
        self.quit_cleanly()

    def test_a_move_that_is_not_legal_ends_the_list(self):
        cases = [
            "position startpos moves e2e4 e7e5 e1e3 d2d4",    # illegal king move
            "position startpos moves e2e4 e7e5 e2e4 g8f6",    # no man on e2 any more
            "position startpos moves e2e4 e7e5 d7d5 g8f6",    # a black move with White to move
            "position startpos moves e2e4 e7e5 xyzw g8f6",    # not a move at all
            "position startpos moves e2e4 e7e5 g1f3q b8c6",   # promotion letter on a knight move
            "position startpos moves e2e4 e7e5 g1f",          # truncated move at the end
        ]
        for line in cases:
            with self.subTest(line=line):
                self.assertIn(self.answer(line), AFTER_E4_E5)
        self.quit_cleanly()

    def test_garbage_overlong_words_and_other_bytes(self):
        engine = self.engine
        engine.send("position startpos moves e2e4 e7e5 " + "z" * 5000 + " g1f3")
        self.assertIn(self.answer(), AFTER_E4_E5)
        engine.send_raw(b"position startpos moves e2e4 e7e5 \xc3\xa9\xff\xfe\x01 g1f3\n")
        self.assertIn(self.answer(), AFTER_E4_E5)
        # A byte glued to a move reads as a promotion letter that is none: the list ends
        # before that move.
        engine.send_raw(b"position startpos moves e2e4 e7e5\xff\xfe g1f3\n")
        self.assertIn(self.answer(), AFTER_E4)
        engine.send_raw(b"position startpos moves \x80\x81\x82\x83\x84\n")
        self.assertIn(self.answer(), START_WHITE)
        # A line longer than the command buffer is read in pieces; the engine survives.
        engine.send("position startpos moves " + "e2e4 " * 20000)
        engine.sync()
        self.assertIn(self.answer("position startpos moves e2e4"), AFTER_E4)
        self.quit_cleanly()

    def test_more_moves_than_the_key_history_holds(self):
        # Knights shuffling out and back: every fourth ply repeats the start position.
        shuffles = 1100 if not sanitized() else 1030
        moves = " ".join(["g1f3 g8f6 f3g1 f6g8"] * shuffles)
        self.engine.send("position startpos moves " + moves)
        self.engine.sync()
        self.assertIn(self.answer(), START_WHITE)
        # One more ply on top: Black to move.
        self.assertIn(self.answer("position startpos moves " + moves + " e2e4"), AFTER_E4)
        self.engine.sync()
        self.quit_cleanly()


if __name__ == "__main__":
    unittest.main()
