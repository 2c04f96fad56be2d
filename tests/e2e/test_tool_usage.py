"""The project's tools explain themselves: "--help" and "-h" print the usage on standard
output and exit 0 at once (no bench is run, no input is awaited); a wrong command line
prints the usage on standard error and exits 2. So do the scripts of scripts/, which are
run as they are (each is executable)."""

import os
import signal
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


SCRIPTS_DIR = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", "scripts"))
# The modules the scripts import (the shared driver) are not run by themselves.
MODULES = {"uci_driver.py"}
# The scripts themselves: a folder Python leaves there (__pycache__) is none.
SCRIPTS = sorted(name for name in os.listdir(SCRIPTS_DIR)
                 if not name.startswith(".") and name not in MODULES and os.path.isfile(os.path.join(SCRIPTS_DIR, name)))


def run_script(name, args):
    # In a session of its own: a script that took the flag for work (a build, a benchmark)
    # is stopped with everything it started.
    process = subprocess.Popen([os.path.join(SCRIPTS_DIR, name), *args], stdin=subprocess.PIPE,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, start_new_session=True)
    try:
        stdout, stderr = process.communicate(timeout=30)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.communicate()
        raise AssertionError(f"{name} {' '.join(args)} did not answer at once")
    return process.returncode, stdout, stderr


class ScriptUsage(unittest.TestCase):
    def test_every_script_is_executable(self):
        for name in SCRIPTS:
            with self.subTest(script=name):
                self.assertTrue(os.access(os.path.join(SCRIPTS_DIR, name), os.X_OK))

    def test_help_prints_the_usage_and_exits_zero(self):
        for name in SCRIPTS:
            for flag in ("--help", "-h"):
                with self.subTest(script=name, flag=flag):
                    status, stdout, stderr = run_script(name, [flag])
                    self.assertEqual(status, 0, stderr)
                    self.assertIn("usage: ", stdout.lower())
                    self.assertEqual(stderr, "")

    def test_an_unknown_option_prints_the_usage_on_standard_error(self):
        for name in SCRIPTS:
            with self.subTest(script=name):
                status, stdout, stderr = run_script(name, ["--no-such-option"])
                self.assertEqual(status, 2, stdout + stderr)
                self.assertEqual(stdout, "")
                self.assertIn("usage: ", stderr.lower())


if __name__ == "__main__":
    unittest.main()
