"""The project's tools explain themselves: "--help" and "-h" print the usage on standard
output and exit 0 at once (no bench is run, no input is awaited); a wrong command line
prints the usage on standard error and exits 2."""

import subprocess
import unittest

from uci_driver import time_scale, tool_command

TOOLS = ("veskar-bench", "veskar-perft", "veskar-eval")

WRONG = {
    "veskar-bench": [["x"], ["0"], ["64"], ["8", "2"], ["8", "16", "extra"], ["--depth"]],
    "veskar-perft": [[], ["3"], ["x", "8/8/8/8/8/8/8/8", "w"], ["--suite"], ["--suite", "f", "--depth"]],
    "veskar-eval": [["--bench"], ["--verbose"], ["x", "y"]],
}


def run(tool, args):
    # Standard input stays open and empty: a tool that waited for input would hang.
    return subprocess.run(tool_command(tool, args), stdin=subprocess.PIPE, capture_output=True, text=True,
                          timeout=30 * time_scale())


class Usage(unittest.TestCase):
    def test_help_prints_the_usage_and_exits_zero(self):
        for tool in TOOLS:
            for flag in ("--help", "-h"):
                with self.subTest(tool=tool, flag=flag):
                    result = run(tool, [flag])
                    self.assertEqual(result.returncode, 0, result.stderr)
                    self.assertTrue(result.stdout.startswith("usage: " + tool), result.stdout)
                    self.assertIn("--help", result.stdout)
                    self.assertEqual(result.stderr, "")

    def test_a_wrong_command_line_prints_the_usage_on_standard_error(self):
        for tool, cases in WRONG.items():
            for args in cases:
                with self.subTest(tool=tool, args=args):
                    result = run(tool, args)
                    self.assertEqual(result.returncode, 2, result.stdout + result.stderr)
                    self.assertEqual(result.stdout, "")
                    self.assertTrue(result.stderr.startswith("usage: " + tool), result.stderr)


if __name__ == "__main__":
    unittest.main()
