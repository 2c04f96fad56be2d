"""A few fast games against stockfish through scripts/soak.py: every move the engine
plays must be legal, no game may be lost on time, and every engine process must end
with status 0 and an empty standard error. Skipped when stockfish is not installed
(.ci/run installs it); hundreds of games are a run by hand of the same script."""

import os
import shutil
import subprocess
import sys
import unittest

from uci_driver import SOURCE_DIR, engine_path, sanitized, time_scale

SOAK = os.path.join(SOURCE_DIR, "scripts", "soak.py")


class ShortSoak(unittest.TestCase):
    def test_fast_games_against_stockfish(self):
        if not (os.access("/usr/games/stockfish", os.X_OK) or shutil.which("stockfish")):
            self.skipTest("stockfish is not installed (apt-get install stockfish): no opponent and no legality oracle")
        clock = "4000" if sanitized() else "2000"
        command = [sys.executable, SOAK, "--games", "2", "--inc", "20", "--max-plies", "120", "--seed", "7",
                   "--engine", engine_path()]
        if os.environ.get("VESKAR_ENGINE_WRAPPER"):
            # Under an emulator every answer also crosses the emulator and, for Windows,
            # the pipe launcher, on a machine that may be busy with other tests: a longer
            # clock and the overhead a slow link would call for.
            clock = "6000"
            command += ["--overhead", "300"]
        command += ["--time", clock]
        result = subprocess.run(command, capture_output=True, text=True, timeout=600 * time_scale())
        report = result.stdout + result.stderr
        self.assertEqual(result.returncode, 0, report)
        self.assertIn("failures: 0", result.stdout, report)
        self.assertEqual(result.stdout.count("\ngame ") + result.stdout.startswith("game "), 2, report)


if __name__ == "__main__":
    unittest.main()
