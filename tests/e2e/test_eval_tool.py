"""veskar-eval as a user tuning the evaluation runs it: FEN lines in, one line per FEN
out beginning with the score for the side to move and followed by the terms, options
set with setoption lines, and a bad FEN ending the program with the engine's message."""

import unittest

from uci_driver import Engine

START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
AFTER_E4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"
KPK = "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"


def score_and_material(line):
    """The score and the material pair at the head of an output line."""
    words = line.split()
    assert words[1] == "material", line
    return int(words[0]), [int(words[2]), int(words[3])]


class EvalToolTest(unittest.TestCase):
    def start(self):
        return Engine(tool="veskar-eval")

    def test_start_position_and_terms(self):
        with self.start() as tool:
            tool.send(START)
            line = tool.read_line()
            self.assertEqual(
                line,
                "20 material 0 0 pst 0 0 pawns 0 0 tempo 20 10 patterns 0 0"
                " king_safety -11 -11 (shelter 11 11 attack 0 0) passers 0 0 / 0 0"
                " activity -92 -136 / -92 -136 total 20 10 phase 0 scale 16 16 (material 16 16)")
            tool.send(AFTER_E4)
            self.assertTrue(tool.read_line().startswith("-30 material 0 0 pst 20 0 pawns 0 0 tempo -20 -10 "))
            tool.send("4k3/8/8/8/8/8/8/4K3 w - - 0 1")
            self.assertTrue(tool.read_line().startswith("1 material 0 0 "))
            tool.send("4k3/8/8/8/8/8/8/1N2K1N1 w - - 0 1")
            self.assertTrue(tool.read_line().startswith("0 material 650 610 "))
            tool.close_stdin()
            self.assertEqual(tool.wait_exit(), 0)
            self.assertEqual(tool.remaining_output(), [])
            self.assertEqual(tool.stderr_text(), "")

    def test_setoption_changes_the_next_evaluation(self):
        with self.start() as tool:
            tool.send(KPK)
            score, material = score_and_material(tool.read_line())
            self.assertEqual(material, [83, 130])
            tool.send("setoption name Material value 0")
            tool.send(KPK)
            score_without, material = score_and_material(tool.read_line())
            self.assertEqual(material, [0, 0])
            self.assertLess(score_without, score)
            # Names match in any case, as in the engine; the weight takes effect at once.
            tool.send("setoption name king safety value 200")
            tool.send(START)
            line = tool.read_line()
            self.assertIn(" king_safety -11 -11 ", line)
            self.assertTrue(line.startswith("20 "))
            # Piece values are read once, at the first evaluation: PO changes nothing now.
            tool.send("setoption name PO value 200")
            tool.send("setoption name Material value 100")
            tool.send(KPK)
            self.assertEqual(score_and_material(tool.read_line())[1], [83, 130])
            tool.close_stdin()
            self.assertEqual(tool.wait_exit(), 0)

    def test_piece_values_set_before_the_first_evaluation_count(self):
        with self.start() as tool:
            tool.send("setoption name PO value 90")
            tool.send(KPK)
            self.assertEqual(score_and_material(tool.read_line())[1], [90, 130])
            tool.close_stdin()
            self.assertEqual(tool.wait_exit(), 0)

    def test_bad_fen_ends_the_tool_with_the_fen_message(self):
        cases = [
            ("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1", "board_from_fen(): bad FEN (pos=42)\n"),
            ("8/8/8/8/8/8/8/8 w - - 0 1", "illegal position: no white king\n"),
        ]
        for fen, message in cases:
            with self.subTest(fen=fen), self.start() as tool:
                tool.send(START)
                self.assertTrue(tool.read_line().startswith("20 "))
                tool.send(fen)
                self.assertEqual(tool.wait_exit(), 1)
                self.assertEqual(tool.remaining_output(), [])
                self.assertEqual(tool.stderr_text(), message)


if __name__ == "__main__":
    unittest.main()
