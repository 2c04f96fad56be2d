"""veskar-perft as its user runs it: the per-move breakdown of a position in the order
of the legal list, the total, and the suite mode with its exit status."""

import os
import subprocess
import tempfile
import unittest

from uci_driver import tool_command

SUITE = os.path.join(os.path.dirname(__file__), "..", "data", "suite.epd")
CHESS960 = os.path.join(os.path.dirname(__file__), "..", "data", "chess960.epd")
SANITIZED = os.environ.get("VESKAR_SANITIZED", "0") == "1"


def run(*args, timeout=300):
    return subprocess.run(tool_command("veskar-perft", args), capture_output=True, text=True,
                          timeout=timeout)


class Divide(unittest.TestCase):
    def test_start_position_depth_3(self):
        result = run("3", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", "w", "KQkq", "-", "0", "1")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, "")
        lines = result.stdout.splitlines()
        expected = [
            "b1a3: 400", "b1c3: 440", "g1f3: 440", "g1h3: 400",
            "a2a3: 380", "a2a4: 420", "b2b3: 420", "b2b4: 421", "c2c3: 420", "c2c4: 441",
            "d2d3: 539", "d2d4: 560", "e2e3: 599", "e2e4: 600", "f2f3: 380", "f2f4: 401",
            "g2g3: 420", "g2g4: 421", "h2h3: 380", "h2h4: 420",
        ]
        self.assertEqual(lines[:20], expected)
        self.assertEqual(lines[20], "")
        self.assertEqual(lines[21], "Nodes searched: 8902")
        self.assertTrue(lines[22].startswith("Time: ") and lines[22].endswith(" ms"), lines[22])
        self.assertTrue(lines[23].startswith("Nodes/second: "), lines[23])

    def test_promotions_and_en_passant_are_written_in_coordinates(self):
        result = run("1", "4k3/1P6/8/3pP3/8/8/8/4K3 w - d6 0 1")
        self.assertEqual(result.returncode, 0, result.stderr)
        moves = [line for line in result.stdout.splitlines() if line.endswith(": 1")]
        expected = "e1d1 e1f1 e1d2 e1e2 e1f2 e5e6 b7b8q b7b8n b7b8r b7b8b e5d6".split()
        self.assertEqual(moves, [move + ": 1" for move in expected])
        self.assertIn("Nodes searched: 11", result.stdout)

    def test_bad_arguments_are_refused(self):
        for args in [(), ("3",), ("x", "8/8/8/8/8/8/8/8"), ("--suite",), ("--suite", SUITE, "--depth")]:
            with self.subTest(args=args):
                result = run(*args)
                self.assertNotEqual(result.returncode, 0)
                self.assertEqual(result.stdout, "")


class Suite(unittest.TestCase):
    def test_suite_file_to_a_capped_depth(self):
        depth = "2" if SANITIZED else "3"
        result = run("--suite", SUITE, "--depth", depth)
        self.assertEqual(result.returncode, 0, result.stdout[-2000:])
        self.assertIn("failed: 0", result.stdout)
        self.assertNotIn("FAIL", result.stdout)

    def test_a_suite_listing_single_depths_runs_with_sparse(self):
        # The Chess960 collection lists one depth (4 or 5) per position; its castling
        # fields in file letters make each board Chess960 by themselves.
        result = run("--suite", CHESS960, "--depth", "3" if SANITIZED else "4", "--sparse")
        self.assertEqual(result.returncode, 0, result.stdout[-2000:])
        self.assertIn("Positions: 80, failed: 0", result.stdout)
        self.assertNotIn("FAIL", result.stdout)
        if not SANITIZED:
            self.assertIn("depth 4 nodes 768492 ", result.stdout)
        # Without --sparse no line of it is a suite line, and an empty run fails.
        result = run("--suite", CHESS960, "--depth", "4")
        self.assertEqual(result.returncode, 1)
        self.assertIn("Positions: 0, failed: 0", result.stdout)

    def test_a_wrong_count_fails_the_run(self):
        with tempfile.NamedTemporaryFile("w", suffix=".epd", delete=False) as handle:
            handle.write("# two positions, the second with a wrong count at depth 2\n")
            handle.write("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 ;D1 20 ;D2 400\n")
            handle.write("8/8/8/1k6/3Pp3/8/8/4KQ2 b - d3 ;D1 6 ;D2 120\n")
            path = handle.name
        try:
            result = run("--suite", path)
        finally:
            os.unlink(path)
        self.assertEqual(result.returncode, 1)
        lines = result.stdout.splitlines()
        self.assertTrue(lines[0].split()[1] == "ok", lines[0])
        self.assertIn("FAIL", lines[1])
        self.assertIn("D2 expected 120 got 121", lines[1])
        self.assertIn("Positions: 2, failed: 1", result.stdout)


if __name__ == "__main__":
    unittest.main()
