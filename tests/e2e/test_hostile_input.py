"""Inputs that once broke the engine (found by the fuzz targets in fuzz/), replayed
through the built program, and set-ups, limits and separators that a broken interface
or a person may send: each draws the engine's designed answer and the engine goes on."""

import signal
import subprocess
import tempfile
import unittest

from uci_driver import Engine, engine_command, time_scale


def is_bestmove(line):
    return line.startswith("bestmove ")


class RejectedSetUps(unittest.TestCase):
    """A set-up the engine cannot take is reported and the engine goes on: the reason as
    an "info string" line (and on standard error), no position until a valid one comes,
    and a go meanwhile answers "bestmove 0000" at once."""

    BAD_FEN = "board_from_fen(): bad FEN (pos={})"
    ILLEGAL = "board_init_list(): illegal position"
    CASES = [
        ("two fields only", "8/8/8/8/8/8/8/K6k w", BAD_FEN.format(19)),
        ("nine ranks", "8/8/8/8/8/8/8/8/K6k w - - 0 1", BAD_FEN.format(15)),
        ("a bad letter", "rnbqkbnr/ppppxppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", BAD_FEN.format(13)),
        ("no king", "8/8/8/8/8/8/8/8 w - - 0 1", ILLEGAL),
        ("a pawn on rank 8", "P3k3/8/8/8/8/8/8/4K3 w - - 0 1", ILLEGAL),
        ("the side not to move in check", "4k3/8/8/8/8/8/4R3/4K3 w - - 0 1", ILLEGAL),
        # A king checked by three men: the move generators know two checkers at most and
        # took a king step along the third checker's line for legal (the fuzzer's input).
        ("three checkers, the fuzzer's input", "4r3/2N5/6qk/8/1qr1K3/7p/8/8 w - -", ILLEGAL),
        ("three rooks checking", "4k3/8/8/8/r3K2r/8/8/4r3 w - - 0 1", ILLEGAL),
        ("pawn, knight and rook checking", "4k3/8/8/3p4/4K3/8/5n2/4r3 w - - 0 1", ILLEGAL),
    ]

    def test_a_rejected_set_up_is_reported_and_the_engine_goes_on(self):
        with Engine() as engine:
            engine.skip_banner()
            engine.sync()
            reasons = []
            for what, fen, reason in self.CASES:
                with self.subTest(what):
                    self.assertEqual(engine.output_after(f"position fen {fen}"), [f"info string {reason}"])
                    reasons.append(reason)
                    # No position: the answer comes at once, without a search.
                    engine.send("go depth 5")
                    self.assertEqual(engine.read_line(), "bestmove 0000")
                    self.assertEqual(engine.output_after("go infinite"), ["bestmove 0000"])
            # A valid position is searched again.
            engine.send("position startpos moves e2e4")
            engine.send("go depth 2")
            lines = engine.read_until(is_bestmove)
            self.assertEqual(lines[0], "info depth 1")
            self.assertIn(lines[-1].split()[1][1], "78")   # Black's move
            engine.send("quit")
            self.assertEqual(engine.wait_exit(), 0)
            self.assertEqual(engine.stderr_text(), "".join(reason + "\n" for reason in reasons))

    def test_double_check_is_still_accepted(self):
        with Engine() as engine:
            engine.skip_banner()
            engine.send("position fen 4k3/8/8/8/8/3n4/8/r3K3 w - - 0 1")
            engine.send("go depth 1")
            self.assertTrue(engine.read_until(is_bestmove)[-1].startswith("bestmove e1"))
            engine.send("quit")
            self.assertEqual(engine.wait_exit(), 0)
            self.assertEqual(engine.stderr_text(), "")


class HarmlessLimitsAndSeparators(unittest.TestCase):
    """Limits that would mean nothing, keywords without their number and any mix of
    blanks and tabs: each search ends by itself (or at "stop" when it has no limit) with
    a legal answer, and the engine reads every command as if it were written plainly."""

    # (lines sent, the depths the search must start, or None for a search until stop)
    CASES = [
        (["position startpos", "go movetime -5"], [1]),
        (["position startpos", "go depth -1"], [1]),
        (["position startpos", "go mate -1"], [1]),
        (["position startpos", "go depth 0"], [1]),
        (["position startpos", "go wtime"], None),                 # no number: no clock
        (["position startpos", "go depth 2 binc"], [1, 2]),
        (["position startpos", "go\tdepth\t3"], [1, 2, 3]),
        (["  position   startpos  ", "  go   depth   2  "], [1, 2]),
        (["position\tstartpos moves e2e4\te7e5", "go depth 1"], [1]),
    ]

    def test_each_search_ends_with_a_legal_answer(self):
        with Engine() as engine:
            engine.skip_banner()
            engine.send("setoption name Threads value 1")
            engine.sync()
            for lines, depths in self.CASES:
                with self.subTest(lines=lines):
                    for line in lines:
                        engine.send(line)
                    if depths is None:
                        engine.read_until("info depth 2")
                        engine.expect_silence_of(is_bestmove, 0.5)
                        engine.send("stop")
                    answer = engine.read_until(is_bestmove, 30)
                    if depths is not None:
                        self.assertEqual([int(line.split()[2]) for line in answer
                                          if line.startswith("info depth ") and len(line.split()) == 3], depths)
                    self.assertRegex(answer[-1], r"^bestmove [a-h][1-8][a-h][1-8]")
            # The tab-separated moves were both played: White is to move again.
            engine.send("position\tstartpos moves e2e4\te7e5")
            engine.send("go depth 1")
            self.assertIn(engine.read_until(is_bestmove)[-1].split()[1][1], "12")
            # Blanks and tabs around a command: answered (the first readyok is the
            # leading-blank isready's).
            self.assertEqual(engine.output_after("\tuci\t", " isready")[-1], "uciok")
            engine.send("setoption  name  MultiPV  value  2")
            engine.send("go depth 1")
            self.assertTrue(any(line.startswith("info multipv 2 ") for line in engine.read_until(is_bestmove)))
            engine.send("quit")
            self.assertEqual(engine.wait_exit(), 0)
            self.assertEqual(engine.stderr_text(), "")


class ExtremeOptionValues(unittest.TestCase):
    # The setoption fuzzer's input: out-of-range evaluation and margin values overflowed
    # the evaluation at the first search (the sanitizer build stopped on it). The search
    # now runs with the values bounded by their advertised ranges and answers as usual.
    SETTINGS = [
        "setoption name Material value -400",
        "setoption name Futility Margin value -100",
        "setoption name QO value -2000000000",
        "setoption name Piece Activity value 99999999999",
        "setoption name NullMove Reduction value 2147483647",
        "setoption name Delta Margin value -2147483648",
    ]

    def test_search_with_extreme_values_answers_bestmove(self):
        with Engine() as engine:
            engine.skip_banner()
            for line in self.SETTINGS:
                engine.send(line)
            engine.send("position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1")
            engine.send("go depth 3")
            line = engine.read_until("bestmove ")[-1]
            self.assertRegex(line, r"^bestmove [a-h][1-8][a-h][1-8][nbrq]?( ponder \S+)?$")
            engine.send("quit")
            self.assertEqual(engine.wait_exit(), 0)
            self.assertEqual(engine.stderr_text(), "")


class BookFilePaths(unittest.TestCase):
    # "BookFile" naming a directory ended the engine at the first book probe with
    # "read_integer(): fgetc(): Is a directory"; naming a pipe ended it at once with
    # "book_open(): fseek(): Illegal seek". Such a book now stays closed and go searches.
    def test_directory_and_pipe_are_no_books(self):
        with tempfile.TemporaryDirectory() as directory:
            for path in (directory, "/dev/stdin"):
                with self.subTest(path=path), Engine() as engine:
                    engine.skip_banner()
                    engine.send("setoption name OwnBook value true")
                    engine.send(f"setoption name BookFile value {path}")
                    engine.send("position startpos")
                    engine.send("go depth 1")
                    line = engine.read_until("bestmove ")[-1]
                    self.assertRegex(line, r"^bestmove [a-h][1-8][a-h][1-8][nbrq]?( ponder \S+)?$")
                    engine.send("quit")
                    self.assertEqual(engine.wait_exit(), 0)
                    self.assertEqual(engine.stderr_text(), "")


class ClosedOutput(unittest.TestCase):
    # With its output closed and SIGPIPE ignored (as some launchers leave it), a failed
    # write used to go unnoticed and an infinite search ran on for ever. The first failed
    # write now ends the engine as the end of input does: status 0, nothing on stderr.
    def test_a_failed_write_ends_the_engine(self):
        ignore_sigpipe = lambda: signal.signal(signal.SIGPIPE, signal.SIG_IGN)
        for commands in (b"go infinite\n", b"isready\n"):
            with self.subTest(commands=commands):
                process = subprocess.Popen(engine_command(), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                           stderr=subprocess.PIPE, preexec_fn=ignore_sigpipe)
                try:
                    process.stdout.close()
                    process.stdin.write(commands)
                    process.stdin.flush()
                    self.assertEqual(process.wait(timeout=30 * time_scale()), 0)
                    self.assertEqual(process.stderr.read(), b"")
                finally:
                    if process.poll() is None:
                        process.kill()
                        process.wait()
                    process.stdin.close()
                    process.stderr.close()


if __name__ == "__main__":
    unittest.main()
