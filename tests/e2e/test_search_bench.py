"""The bench signature: veskar-bench's node count at a fixed depth equals the
committed value (tests/data/bench-signature.txt). The sanitizer build checks a
smaller depth with its own committed count."""

import os
import subprocess
import unittest

from uci_driver import SOURCE_DIR, sanitized, time_scale, tool_command

SIGNATURE_FILE = os.path.join(SOURCE_DIR, "tests", "data", "bench-signature.txt")


def committed_signatures():
    signatures = {}
    with open(SIGNATURE_FILE) as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith("#"):
                depth, nodes = line.split()
                signatures[int(depth)] = int(nodes)
    return signatures


class BenchSignature(unittest.TestCase):
    def test_node_count_matches_the_committed_signature(self):
        depth = 5 if sanitized() else 8
        expected = committed_signatures()[depth]
        # The same count on every platform (the Windows and ARM builds run this test
        # too) is the sign that they are the same engine.
        # The bench reads no input; a pipe that stays open keeps it that way.
        result = subprocess.run(tool_command("veskar-bench", [str(depth)]), stdin=subprocess.PIPE,
                                capture_output=True,
                                text=True, timeout=300 * time_scale())
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, "")
        lines = result.stdout.splitlines()
        self.assertRegex(lines[-1], r"^Nodes/second: \d+$")
        self.assertEqual(lines[-2], f"Nodes searched: {expected}")
        self.assertEqual(sum(1 for line in lines if line.startswith("bestmove ")), 30)


if __name__ == "__main__":
    unittest.main()
