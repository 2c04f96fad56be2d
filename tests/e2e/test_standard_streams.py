"""The program's standard streams as a controlling program on Linux meets them. Lines
end in LF alone, on standard output and on standard error: a reader that splits at LF
takes each line whole (from a program that wrote CR LF, "bestmove e2e4\\r" would be a
move with a CR in it). Standard input may be a pipe or a file, with LF or CR LF line
ends. The Windows build runs this file twice under wine: through the test launcher (a
Windows pipe) and started directly, as a Linux program starts it (a Unix pipe or file).
"""

import re
import tempfile
import unittest

from uci_driver import Engine, new_engine

DEPTH_START = re.compile(r"^info depth (\d+)$")
BESTMOVE = re.compile(r"^bestmove [a-h][1-8][a-h][1-8][nbrq]?( ponder [a-h][1-8][a-h][1-8][nbrq]?)?$")
REJECTED = "position fen 8/8/8/8/8/8/8/8 w - - 0 1"   # no kings: the reason goes to both streams
REASON = "illegal position: no white king"


def depths_started(lines):
    return [int(match.group(1)) for match in map(DEPTH_START.match, lines) if match]


class Session(unittest.TestCase):
    """A session on a pipe: a search of several depths that answers, isready and stop
    during an infinite search, a rejected position, quit; every byte of both streams."""

    def test_a_session_writes_whole_lf_lines_on_both_streams(self):
        with new_engine() as engine:
            engine.send(REJECTED)
            self.assertEqual(engine.read_line(), f"info string {REASON}")
            engine.send("position startpos")
            engine.send("go depth 6")
            lines = engine.read_until("bestmove ")
            self.assertEqual(depths_started(lines), [1, 2, 3, 4, 5, 6])
            self.assertRegex(lines[-1], BESTMOVE)

            engine.send("go infinite")
            engine.read_until("info depth 2")
            engine.send("isready")
            lines = engine.read_until(lambda line: line == "readyok")
            self.assertFalse(any(line.startswith("bestmove") for line in lines), lines)
            engine.send("stop")
            self.assertRegex(engine.read_until("bestmove ")[-1], BESTMOVE)

            engine.send("quit")
            self.assertEqual(engine.wait_exit(), 0)
            self.assertEqual(engine.remaining_output(), [])
            output = engine.stdout_bytes()
            self.assertNotIn(b"\r", output)
            self.assertTrue(output.endswith(b"\n"), output[-80:])
            self.assertEqual(engine.stderr_bytes(), REASON.encode() + b"\n")


class FileInput(unittest.TestCase):
    """Standard input from a file: all of it is there at once, the end of input too. The
    isready behind "go infinite" is answered during the search; then quit or the end of
    input ends the program with status 0, without an answer to the search."""

    CASES = [("\n", ""), ("\r\n", "quit")]   # line end, last line

    def test_commands_from_a_file(self):
        for line_end, last in self.CASES:
            commands = ["uci", "setoption name Threads value 1", "isready", "position startpos", "go infinite",
                        "isready"] + ([last] if last else [])
            with self.subTest(line_end=line_end, last=last), tempfile.TemporaryFile() as file:
                file.write("".join(command + line_end for command in commands).encode())
                file.seek(0)
                with Engine(stdin=file) as engine:
                    engine.skip_banner()
                    self.assertTrue(engine.read_line().startswith("id name "))
                    engine.read_until(lambda line: line == "uciok")
                    engine.expect("readyok")
                    searching = engine.read_until(lambda line: line == "readyok")[:-1]
                    self.assertTrue(all(line.startswith("info ") for line in searching), searching)
                    self.assertEqual(engine.wait_exit(), 0)
                    self.assertEqual(engine.remaining_output(), [])
                    self.assertEqual(engine.stderr_bytes(), b"")
                    self.assertNotIn(b"\r", engine.stdout_bytes())


if __name__ == "__main__":
    unittest.main()
