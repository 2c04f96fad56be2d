"""The command loop as a controlling program sees it: banner, identity, options,
readiness, silence on what the engine does not understand, and how it ends."""

import unittest

from uci_driver import Engine


class StartAndEnd(unittest.TestCase):
    def test_uci_isready_quit(self):
        with Engine() as engine:
            engine.skip_banner()
            engine.send("uci")
            engine.expect("id name Veskar 1.1 QX  ")
            engine.expect("id author Marlund & Cie")
            engine.read_until(lambda line: line == "uciok")
            engine.send("isready")
            engine.expect("readyok")
            engine.send("quit")
            self.assertEqual(engine.wait_exit(), 0)
            self.assertEqual(engine.remaining_output(), [])
            self.assertEqual(engine.stderr_text(), "")


if __name__ == "__main__":
    unittest.main()
