"""The bench signature: veskar-bench's node count at a fixed depth equals the
committed value (tests/data/bench-signature.txt). The sanitizer build checks a
smaller depth with its own committed count. With the endgame tables of tests/data/syzygy
the count is another, the same on every platform."""

import os
import subprocess
import unittest

from uci_driver import NO_TABLEBASES, SOURCE_DIR, sanitized, tablebases, time_scale, tool_command

SIGNATURE_FILE = os.path.join(SOURCE_DIR, "tests", "data", "bench-signature.txt")


def committed_signatures():
    signatures = {}
    with open(SIGNATURE_FILE) as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith("#"):
                depth, nodes = line.split()
                signatures[depth] = int(nodes)
    return signatures


class BenchSignature(unittest.TestCase):
    def run_bench(self, args, expected):
        # The same count on every platform (the Windows and ARM builds run this test
        # too) is the sign that they are the same engine.
        # The bench reads no input; a pipe that stays open keeps it that way.
        result = subprocess.run(tool_command("veskar-bench", args), stdin=subprocess.PIPE,
                                capture_output=True,
                                text=True, timeout=300 * time_scale())
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, "")
        lines = result.stdout.splitlines()
        self.assertRegex(lines[-1], r"^Nodes/second: \d+$")
        self.assertEqual(lines[-2], f"Nodes searched: {expected}")
        self.assertEqual(sum(1 for line in lines if line.startswith("bestmove ")), 30)
        return lines

    def test_node_count_matches_the_committed_signature(self):
        depth = 5 if sanitized() else 8
        self.run_bench([str(depth)], committed_signatures()[str(depth)])

    @unittest.skipUnless(tablebases(), NO_TABLEBASES)
    def test_with_the_endgame_tables_the_count_is_their_signature(self):
        tables = os.path.join(SOURCE_DIR, "tests", "data", "syzygy")
        lines = self.run_bench(["--syzygy", tables, "5"], committed_signatures()["5-tables"])
        self.assertIn("info string Syzygy tables: 9 found (5 WDL, 4 DTZ files), up to 4 men", lines)

    @unittest.skipIf(tablebases(), "built with tablebase support: the tables' count is checked above")
    def test_without_tablebase_support_the_tables_change_nothing(self):
        tables = os.path.join(SOURCE_DIR, "tests", "data", "syzygy")
        lines = self.run_bench(["--syzygy", tables, "5"], committed_signatures()["5"])
        self.assertIn("info string SyzygyPath: this build has no tablebase support (built without Fathom), "
                      "no table used", lines)


if __name__ == "__main__":
    unittest.main()
