"""Inputs that once broke the engine (found by the fuzz targets in fuzz/), replayed
through the built program, and set-ups, limits and separators that a broken interface
or a person may send: each draws the engine's designed answer and the engine goes on."""

import re
import signal
import subprocess
import tempfile
import unittest

from uci_driver import Engine, engine_command, time_scale, windows


def is_bestmove(line):
    return line.startswith("bestmove ")


class RejectedSetUps(unittest.TestCase):
    """A set-up the engine cannot take is reported and the engine goes on: the reason as
    an "info string" line (and on standard error), no position until a valid one comes,
    and a go meanwhile answers "bestmove (none)" at once."""

    BAD_FEN = "board_from_fen(): bad FEN (pos={})"
    ILLEGAL = "illegal position: {}"
    THREE_CHECKERS = ILLEGAL.format("the side to move (White) is in check by 3 men, a game gives 2 at most")
    CASES = [
        ("two fields only", "8/8/8/8/8/8/8/K6k w", BAD_FEN.format(19)),
        ("nine ranks", "8/8/8/8/8/8/8/8/K6k w - - 0 1", BAD_FEN.format(15)),
        ("a bad letter", "rnbqkbnr/ppppxppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", BAD_FEN.format(13)),
        ("no king", "8/8/8/8/8/8/8/8 w - - 0 1", ILLEGAL.format("no white king")),
        ("a pawn on rank 8", "P3k3/8/8/8/8/8/8/4K3 w - - 0 1",
         ILLEGAL.format("a white pawn on a8 (pawns stand on ranks 2 to 7)")),
        ("the side not to move in check", "4k3/8/8/8/8/8/4R3/4K3 w - - 0 1",
         ILLEGAL.format("the side not to move (Black) is in check")),
        # A king checked by three men: the move generators know two checkers at most and
        # took a king step along the third checker's line for legal (the fuzzer's input).
        ("three checkers, the fuzzer's input", "4r3/2N5/6qk/8/1qr1K3/7p/8/8 w - -", THREE_CHECKERS),
        ("three rooks checking", "4k3/8/8/8/r3K2r/8/8/4r3 w - - 0 1", THREE_CHECKERS),
        ("pawn, knight and rook checking", "4k3/8/8/3p4/4K3/8/5n2/4r3 w - - 0 1", THREE_CHECKERS),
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
                    self.assertEqual(engine.read_line(), "bestmove (none)")
                    self.assertEqual(engine.output_after("go infinite"), ["bestmove (none)"])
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


class RefusedOptionValues(unittest.TestCase):
    """A value whose form does not suit its option is refused with one "info string" line,
    and the option keeps its value: a spin takes an integer (blanks, a sign, digits), a
    combo one of its choices, a check true or false (yes, no, 1, 0), in any case. "PE value
    abc" used to set the pawn's endgame value to 0 and "150x" to 150 without a word. An
    integer of any size is taken, and one beyond the range is stored as its nearest end
    with one line that says which value is used: what the option then holds (and "uci"
    shows) is what the engine uses. A name the engine does not know is told too."""

    REFUSAL = 'info string setoption: "{value}" is not {wanted} for {name}; kept {kept}'
    # (name sent, value, the option's name, what it wants, the value kept, its "uci" line
    # afterwards, None for an option the list does not show)
    REFUSED = [
        ("PE", "abc", "PE", "an integer value", "100", "option name PE type spin default 100 min 0 max 200"),
        ("PE", "150x", "PE", "an integer value", "100", "option name PE type spin default 100 min 0 max 200"),
        ("pe", "1.5", "PE", "an integer value", "100", "option name PE type spin default 100 min 0 max 200"),
        ("PO", "- 5", "PO", "an integer value", "83", "option name PO type spin default  83 min 0 max 200"),
        ("MultiPV", "two", "MultiPV", "an integer value", "1", "option name MultiPV type spin default 1 min 1 max 10"),
        ("Hash", "lots", "Hash", "an integer value", "32", "option name Hash type spin default 32 min 4 max 1024"),
        ("Vesk Exchange Bonus", "x", "Vesk Exchange Bonus", "an integer value", "20", None),
        ("NullMove Pruning", "Sometimes", "NullMove Pruning", "one of the choices", "Always",
         "option name NullMove Pruning type combo default Always var Always var Fail High var Never"),
        ("Verification Search", "Endgames", "Verification Search", "one of the choices", "Always",
         "option name Verification Search type combo default Always var Always var Endgame var Never"),
        ("Ponder", "maybe", "Ponder", "true or false", "false", "option name Ponder type check default false"),
        ("OwnBook", "on", "OwnBook", "true or false", "false", "option name OwnBook type check default false"),
    ]
    BOUNDED = 'info string setoption: "{value}" is out of range for {name} ({range}); using {used}'
    # (name, value, its range, the value used): stored as the nearest end of the range.
    OUT_OF_RANGE = [
        ("Delta Margin", "-5", "min 0 max 500", "0"),
        ("Futility Margin", "99999999999999", "min 0 max 500", "500"),
        ("UCI_Elo", "600", "min 800 max 2200", "800"),
        ("MultiPV", "0", "min 1 max 10", "1"),
    ]
    # (name, value, the option's "uci" line afterwards): taken without a word.
    TAKEN = [
        ("NullMove Pruning", "fail high",
         "option name NullMove Pruning type combo default fail high var Always var Fail High var Never"),
        ("Ponder", "YES", "option name Ponder type check default YES"),
        ("MultiPV", "+2", "option name MultiPV type spin default +2 min 1 max 10"),
    ]

    @staticmethod
    def option_line(engine, name):
        engine.send("uci")
        return [line for line in engine.read_until("uciok") if line.startswith(f"option name {name} type ")]

    def test_each_refused_value_is_told_and_the_option_keeps_its_value(self):
        with Engine() as engine:
            engine.skip_banner()
            engine.sync()
            for sent, value, name, wanted, kept, listed in self.REFUSED:
                with self.subTest(name=sent, value=value):
                    refusal = self.REFUSAL.format(value=value, wanted=wanted, name=name, kept=kept)
                    self.assertEqual(engine.output_after(f"setoption name {sent} value {value}"), [refusal])
                    self.assertEqual(self.option_line(engine, name), [listed] if listed else [])
            for name, value, limits, used in self.OUT_OF_RANGE:
                with self.subTest(name=name, value=value):
                    told = self.BOUNDED.format(value=value, name=name, range=limits, used=used)
                    self.assertEqual(engine.output_after(f"setoption name {name} value {value}"), [told])
                    self.assertEqual(self.option_line(engine, name),
                                     [f"option name {name} type spin default {used} {limits}"])
            # A later refusal names the value in use, never the one sent beyond the range.
            self.assertEqual(engine.output_after("setoption name UCI_Elo value abc"),
                             [self.REFUSAL.format(value="abc", wanted="an integer value", name="UCI_Elo", kept="800")])
            self.assertEqual(engine.output_after("setoption name SyzygyPat value x"),
                             ['info string setoption: no option named "SyzygyPat"'])
            for name, value, listed in self.TAKEN:
                with self.subTest(name=name, value=value):
                    self.assertEqual(engine.output_after(f"setoption name {name} value {value}"), [])
                    self.assertEqual(self.option_line(engine, name), [listed])
            engine.send("position startpos")
            engine.send("go depth 2")
            lines = engine.read_until(is_bestmove)
            self.assertTrue(any(line.startswith("info multipv 2 ") for line in lines))   # MultiPV +2
            self.assertRegex(lines[-1], r"^bestmove [a-h][1-8][a-h][1-8]")
            engine.send("quit")
            self.assertEqual(engine.wait_exit(), 0)
            self.assertEqual(engine.stderr_text(), "")

    def test_a_refused_piece_value_leaves_the_evaluation_alone(self):
        # Seven pawns against four in an endgame: the score follows the pawn's endgame value.
        fen = "4k3/pppp4/8/8/8/8/PPPPPPP1/4K3 w - - 0 1"

        def score(*settings):
            with Engine() as engine:
                engine.skip_banner()
                for line in ("setoption name Threads value 1",) + settings:
                    engine.send(line)
                engine.send(f"position fen {fen}")
                engine.send("go depth 1")
                scores = [int(found.group(1)) for found in
                          (re.search(r" score cp (-?\d+) ", line) for line in engine.read_until(is_bestmove))
                          if found]
                engine.send("quit")
                self.assertEqual(engine.wait_exit(), 0)
                return scores[-1]

        usual = score()
        self.assertEqual(score("setoption name PE value abc", "setoption name PE value 150x"), usual)
        # The position does show the value: 0 and 150, taken, move the score.
        self.assertLess(score("setoption name PE value 0"), usual)
        self.assertGreater(score("setoption name PE value 150"), usual)


class BookFilePaths(unittest.TestCase):
    # "BookFile" naming a directory ended the engine at the first book probe with
    # "read_integer(): fgetc(): Is a directory"; naming a pipe ended it at once with
    # "book_open(): fseek(): Illegal seek". Such a book now stays closed, the first go
    # that wants the book says why, and go searches.
    def test_directory_and_pipe_are_no_books(self):
        with tempfile.TemporaryDirectory() as directory:
            # Windows has no /dev/stdin: there the name is a missing file.
            pipe_reason = "No such file or directory" if windows() else "not a regular file"
            for path, reason in ((directory, "Is a directory"), ("/dev/stdin", pipe_reason)):
                with self.subTest(path=path), Engine() as engine:
                    engine.skip_banner()
                    engine.send("setoption name OwnBook value true")
                    engine.send(f"setoption name BookFile value {path}")
                    engine.send("position startpos")
                    engine.send("go depth 1")
                    lines = engine.read_until("bestmove ")
                    self.assertEqual(lines[:2], [f"info string book file {path}: {reason}", "info depth 1"])
                    self.assertRegex(lines[-1], r"^bestmove [a-h][1-8][a-h][1-8][nbrq]?( ponder \S+)?$")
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
