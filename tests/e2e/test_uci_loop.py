"""The command loop as a controlling program sees it: banner, identity, the option
list, setoption, readiness, silence on what the engine does not understand, and the
three ways the program ends (quit, end of input, a fatal error)."""

import os
import tempfile
import unittest

from uci_driver import Engine, launched, sanitized, windows, thread_count, settled_thread_count

EXPECTED_OPTIONS = [
    "option name Hash type spin default 32 min 4 max 1024",
    "option name Search Time type spin default 0 min 0 max 3600",
    "option name Search Depth type spin default 0 min 0 max 20",
    "option name Ponder type check default false",
    "option name OwnBook type check default false",
    "option name BookFile type string default performance.bin",
    "option name MultiPV type spin default 1 min 1 max 10",
    "option name NullMove Pruning type combo default Always var Always var Fail High var Never",
    "option name NullMove Reduction type spin default 3 min 1 max 4",
    "option name Verification Search type combo default Always var Always var Endgame var Never",
    "option name Verification Reduction type spin default 5 min 1 max 6",
    "option name History Pruning type check default true",
    "option name History Threshold type spin default 70 min 0 max 100",
    "option name Futility Pruning type check default true",
    "option name Futility Margin type spin default 100 min 0 max 500",
    "option name Extended Futility Margin type spin default 200 min 0 max 900",
    "option name Delta Pruning type check default true",
    "option name Delta Margin type spin default 50 min 0 max 500",
    "option name Quiescence Check Plies type spin default 1 min 0 max 2",
    "option name Material type spin default 100 min 0 max 400",
    "option name Piece Activity type spin default 100 min 0 max 400",
    "option name Piece Square Activity type spin default 100 min 0 max 400",
    "option name King Safety type spin default 100 min 0 max 400",
    "option name Pawn Structure type spin default 100 min 0 max 400",
    "option name Passed Pawns type spin default 100 min 0 max 400",
    "option name Vesk Lazy Eval type check default true",
    "option name Vesk Lazy Eval Margin type spin default 200 min 0 max 900",
    "option name Vesk Lazy Eval Mobility Margin type spin default 125 min 0 max 900",
    "option name Vesk Extended History Pruning type check default false",
    "option name Vesk King Pawn Endgame Bonus type spin default 30 min 0 max 100",
    "option name Vesk Rook Pawn Endgame Penalty type spin default 10 min 0 max 100",
    "option name Threads type spin default 16 min 1 max 16",
    "option name PO type spin default  83 min 0 max 200",
    "option name PE type spin default 100 min 0 max 200",
    "option name NO type spin default 325 min 0 max 500",
    "option name NE type spin default 305 min 0 max 500",
    "option name BO type spin default 325 min 0 max 500",
    "option name BE type spin default 320 min 0 max 500",
    "option name RO type spin default 490 min 0 max 700",
    "option name RE type spin default 510 min 0 max 700",
    "option name QO type spin default 975 min 0 max 1500",
    "option name QE type spin default 1000 min 0 max 1500",
    "option name BPO type spin default  45 min 0 max 200",
    "option name BPE type spin default  65 min 0 max 200",
    "option name Move Overhead type spin default 10 min 0 max 5000",
    # The endgame tables' options come after the others.
    "option name SyzygyPath type string default <empty>",
    "option name SyzygyProbeDepth type spin default 1 min 1 max 100",
    "option name Syzygy50MoveRule type check default true",
    "option name SyzygyProbeLimit type spin default 7 min 0 max 7",
    # Chess960 comes after the endgame tables.
    "option name UCI_Chess960 type check default false",
    # Then the strength limit and the Clear Hash button.
    "option name UCI_LimitStrength type check default false",
    "option name UCI_Elo type spin default 1800 min 800 max 2200",
    "option name Clear Hash type button",
    # The win/draw/loss rates with every score come last.
    "option name UCI_ShowWDL type check default false",
]

ID_LINES = ["id name Veskar 1.1 QX  ", "id author Marlund & Cie"]


def uci_answer(options=EXPECTED_OPTIONS):
    return ID_LINES + list(options) + ["uciok"]


def with_option_line(options, name, line):
    """The option list with the line of option `name` replaced."""
    prefix = f"option name {name} type "
    result = [line if entry.startswith(prefix) else entry for entry in options]
    assert result != list(options) or line in options, name
    return result


def read_uci_answer(engine):
    engine.send("uci")
    return engine.read_until(lambda line: line == "uciok")


class Identity(unittest.TestCase):
    def test_banner_then_the_uci_answer_byte_for_byte(self):
        with Engine() as engine:
            # Sent before start-up has finished: read afterwards, after the banner.
            engine.send("uci")
            engine.send("isready")
            banner = engine.skip_banner()
            self.assertEqual(len(banner), 7)
            self.assertTrue(all(line.strip() for line in banner[:6]), banner)
            self.assertEqual(engine.read_until(lambda line: line == "uciok"), uci_answer())
            engine.expect("readyok")
            engine.expect_silence()
            # The 45 options of the first release, the endgame tables' four, Chess960,
            # then the strength limit's two, Clear Hash and UCI_ShowWDL.
            self.assertEqual(len(EXPECTED_OPTIONS), 45 + 4 + 1 + 3 + 1)

    def test_command_line_arguments_change_nothing(self):
        transcripts = []
        for args in ([], ["uci", "--threads", "1", "-h"], ["position", "startpos"]):
            with Engine(args=args) as engine:
                engine.send("uci")
                engine.send("isready")
                engine.send("quit")
                self.assertEqual(engine.wait_exit(), 0)
                lines = engine.remaining_output()
                transcripts.append(lines[7:])
                self.assertEqual(engine.stderr_text(), "")
        self.assertEqual(transcripts[0], uci_answer() + ["readyok"])
        self.assertEqual(transcripts[1], transcripts[0])
        self.assertEqual(transcripts[2], transcripts[0])

    def test_uci_twice_lists_twice_and_works_after_initialisation(self):
        with Engine() as engine:
            engine.skip_banner()
            self.assertEqual(read_uci_answer(engine), uci_answer())
            engine.sync()
            self.assertEqual(read_uci_answer(engine), uci_answer())


BOUNDED = 'info string setoption: "{}" is out of range for {} ({}); using {}'
UNKNOWN = 'info string setoption: no option named "{}"'


class SetOption(unittest.TestCase):
    # (line, the option's name, its "uci" line afterwards, the answer to the line)
    CHANGES = [
        ("setoption name multipv value 3", "MultiPV",
         "option name MultiPV type spin default 3 min 1 max 10", []),
        # Blanks inside the value are kept; those before and after it separate it.
        ("setoption name BookFile value  My  Book.BIN ", "BookFile",
         "option name BookFile type string default My  Book.BIN", []),
        # So are tabs inside it: the name of a file may hold one.
        ("setoption name BookFile value\t a\tb.bin\t", "BookFile",
         "option name BookFile type string default a\tb.bin", []),
        ("setoption name NULLMOVE PRUNING value Fail High", "NullMove Pruning",
         "option name NullMove Pruning type combo default Fail High var Always var Fail High var Never", []),
        ("setoption name Ponder value YES", "Ponder", "option name Ponder type check default YES", []),
        # A number beyond the range is stored as its nearest end, and told.
        ("setoption name Search Depth value 99", "Search Depth",
         "option name Search Depth type spin default 20 min 0 max 20",
         [BOUNDED.format("99", "Search Depth", "min 0 max 20", "20")]),
        ("setoption name PO value 120", "PO", "option name PO type spin default 120 min 0 max 200", []),
        ("setoption  name Delta Margin value 7", "Delta Margin",
         "option name Delta Margin type spin default 7 min 0 max 500", []),
        # Runs of blanks and tabs separate as one blank does, in the name too.
        ("setoption name\tDelta   Margin  value\t9", "Delta Margin",
         "option name Delta Margin type spin default 9 min 0 max 500", []),
        ("setoption name Delta\tMargin value 11", "Delta Margin",
         "option name Delta Margin type spin default 11 min 0 max 500", []),
    ]
    # (line, the answer to it): nothing changes.
    NO_CHANGE = [
        ("setoption name MultiPV", []),
        ("setoption name MultiPV value", []),
        ("setoption name MultiPVs value", [UNKNOWN.format("MultiPVs")]),
        ("setoption MultiPV value 4", []),
        ("setoption value 4 name MultiPV", []),
        ("setoption name value 4", ["info string setoption: no option name given"]),
        ("setoption name Nonexistent value 4", [UNKNOWN.format("Nonexistent")]),
        ("setoption name Nonexistent", [UNKNOWN.format("Nonexistent")]),
        ("setoption name Delta\tMargins value 4", [UNKNOWN.format("Delta Margins")]),
        ("setoption name Vesk Exchange Bonus value 50", []),
        ("setoption name Vesk History Threshold value 10", []),
        ("Setoption name MultiPV value 4", []),
        ("setoption", []),
    ]

    def check_setoption(self, initialised):
        with Engine() as engine:
            engine.skip_banner()
            if initialised:
                engine.sync()
            expected = list(EXPECTED_OPTIONS)
            for line, name, option_line, answer in self.CHANGES:
                with self.subTest(line=line):
                    self.assertEqual(engine.output_after(line), answer)
                    expected = with_option_line(expected, name, option_line)
                    self.assertEqual(read_uci_answer(engine), uci_answer(expected))
            for line, answer in self.NO_CHANGE:
                with self.subTest(line=line):
                    self.assertEqual(engine.output_after(line), answer)
                    self.assertEqual(read_uci_answer(engine), uci_answer(expected))

    def test_before_initialisation(self):
        self.check_setoption(initialised=False)

    def test_after_initialisation(self):
        self.check_setoption(initialised=True)

    def test_hash_and_threads_values_are_bounded_to_their_range(self):
        # An integer beyond the range is stored as its nearest end, with one line each
        # saying so; a value that is no integer is refused with one line each, and the
        # last value stored stays.
        refusal = 'info string setoption: "abc" is not an integer value for {}; kept {}'
        with Engine() as engine:
            engine.skip_banner()
            for value, hash_mb, threads in (("2", "4", "2"), ("0", "4", "1"), ("5000", "1024", "16"),
                                            ("99999999999999999999", "1024", "16"), ("-1", "4", "1"),
                                            ("8", "8", "8"), ("abc", "8", "8"), ("1", "4", "1"),
                                            ("abc", "4", "1")):
                with self.subTest(value=value):
                    answer = []
                    if value == "abc":
                        answer = [refusal.format("Hash", hash_mb), refusal.format("Threads", threads)]
                    else:
                        if hash_mb != value:
                            answer.append(BOUNDED.format(value, "Hash", "min 4 max 1024", hash_mb))
                        if threads != value:
                            answer.append(BOUNDED.format(value, "Threads", "min 1 max 16", threads))
                    self.assertEqual(engine.output_after(f"setoption name Hash value {value}",
                                                         f"setoption name threads value {value}"), answer)
                    expected = with_option_line(
                        EXPECTED_OPTIONS, "Hash", f"option name Hash type spin default {hash_mb} min 4 max 1024")
                    expected = with_option_line(
                        expected, "Threads", f"option name Threads type spin default {threads} min 1 max 16")
                    self.assertEqual(read_uci_answer(engine), uci_answer(expected))


class Silence(unittest.TestCase):
    IGNORED = [
        "position", "setoption", "debug on", "debug", "stop", "ponderhit",
        "ucinewgame", "Uci", "ISREADY", "Quit",
        "xyzzy", "", "   ", "\t", "stop now", "ponderhit please", "ucinewgame ", "stop \r",
    ]

    def test_unknown_and_incomplete_lines_produce_no_output(self):
        for initialised in (False, True):
            with self.subTest(initialised=initialised), Engine() as engine:
                engine.skip_banner()
                if initialised:
                    engine.sync()
                for line in self.IGNORED:
                    with self.subTest(line=line):
                        self.assertEqual(engine.output_after(line), [])
                engine.expect_silence()
                self.assertIsNone(engine.process.poll(), "the engine ended on an ignored line")

    def test_isready_answers_every_time(self):
        with Engine() as engine:
            engine.skip_banner()
            for _ in range(3):
                engine.send("isready")
            for _ in range(3):
                engine.expect("readyok")
            engine.expect_silence()

    def test_overlong_line_is_dropped_whole(self):
        # 65535 characters fit a command line; a longer line is reported once and no
        # piece of it runs, whatever its end says.
        with Engine() as engine:
            engine.skip_banner()
            engine.send("x" * 65535)
            engine.send("x" * 65535 + "uci")
            engine.expect("info string command line longer than 65535 characters ignored")
            engine.send_raw("y" * 200000)
            engine.send_raw("isready\n")
            engine.expect("info string command line longer than 65535 characters ignored")
            engine.expect_silence()
            engine.send("isready")
            engine.expect("readyok")


class Ending(unittest.TestCase):
    def test_quit_ends_at_once_with_status_zero(self):
        for initialised in (False, True):
            with self.subTest(initialised=initialised), Engine() as engine:
                engine.skip_banner()
                if initialised:
                    engine.sync()
                # Whatever follows quit in the same write is never executed.
                engine.send_raw("quit\nuci\nisready\n")
                self.assertEqual(engine.wait_exit(), 0)
                self.assertEqual(engine.remaining_output(), [])
                self.assertEqual(engine.stderr_text(), "")

    def test_end_of_input_ends_with_status_zero(self):
        for initialised in (False, True):
            with self.subTest(initialised=initialised), Engine() as engine:
                engine.skip_banner()
                if initialised:
                    engine.sync()
                engine.close_stdin()
                self.assertEqual(engine.wait_exit(), 0)
                self.assertEqual(engine.remaining_output(), [])
                self.assertEqual(engine.stderr_text(), "")

    def test_last_line_without_newline_is_executed(self):
        with Engine() as engine:
            engine.skip_banner()
            engine.send_raw("uci")
            engine.close_stdin()
            self.assertEqual(engine.wait_exit(), 0)
            self.assertEqual(engine.remaining_output(), uci_answer())

    @unittest.skipIf(launched(), "the launcher owns the standard input of the Windows program")
    def test_read_error_is_fatal_with_its_message(self):
        # A directory as standard input: every read fails (EISDIR; under wine the
        # system's error for a read of a directory).
        with tempfile.TemporaryDirectory() as directory:
            descriptor = os.open(directory, os.O_RDONLY)
            try:
                with Engine(stdin=descriptor) as engine:
                    self.assertEqual(engine.wait_exit(), 1)
                    self.assertEqual(len(engine.remaining_output()), 7)   # the banner only
                    if windows():
                        self.assertRegex(engine.stderr_text(), r"^input_read\(\): ReadFile\(\): \S.*\n\Z")
                    else:
                        self.assertEqual(engine.stderr_text(), "input_read(): read(): Is a directory\n")
            finally:
                os.close(descriptor)


def is_bestmove(line):
    return line.startswith("bestmove ")


class HeldBestmove(unittest.TestCase):
    """After "go infinite" or "go ponder" the bestmove waits for "stop" or "ponderhit",
    whether the search is still running or has ended on its own; a go meanwhile is
    ignored, and position and setoption wait until the bestmove is out."""

    def check_held(self, go_line, release):
        with Engine() as engine:
            engine.skip_banner()
            engine.send("setoption name Threads value 1")
            engine.sync()
            engine.send("position startpos moves e2e4")
            engine.send(go_line)
            # isready is answered at once, from inside the search if it still runs.
            engine.send("isready")
            lines = engine.read_until(lambda line: line == "readyok")
            self.assertFalse(any(is_bestmove(line) for line in lines), lines)
            engine.expect_silence_of(is_bestmove)
            # The go starts no second search; the option and the position are kept and
            # set once the answer is out, in the order sent.
            engine.send("go depth 1")
            engine.send("setoption name MultiPV value 4")
            engine.send("position startpos")
            engine.send(release)
            answered = engine.read_until(is_bestmove, timeout=60)
            self.assertIn(answered[-1].split()[1][1], "78", answered[-1])   # Black's move, after e2e4
            after = engine.output_after("stop", "ponderhit")
            self.assertFalse(any(is_bestmove(line) for line in after), after)
            answer = read_uci_answer(engine)
            self.assertIn("option name MultiPV type spin default 4 min 1 max 10", answer)
            engine.send("go depth 1")
            lines = engine.read_until(is_bestmove)
            self.assertIn(lines[-1].split()[1][1], "12", lines[-1])         # White's move: the start position
            self.assertTrue(any(line.startswith("info multipv 4 ") for line in lines), lines)
            engine.send("quit")
            self.assertEqual(engine.wait_exit(), 0)
            self.assertEqual(engine.stderr_text(), "")

    def test_infinite_waits_for_stop(self):
        self.check_held("go infinite", "stop")

    def test_infinite_is_released_by_ponderhit(self):
        # ponderhit turns the search into one under go's own limits; the depth limit,
        # reached long before, then ends it at the next check.
        self.check_held("go infinite depth 2", "ponderhit")

    def test_ponder_waits_for_ponderhit(self):
        self.check_held("go ponder wtime 2000 btime 2000", "ponderhit")

    def test_ponder_is_released_by_stop(self):
        self.check_held("go ponder wtime 2000 btime 2000", "stop")

    def test_quit_ends_a_running_or_held_search(self):
        with Engine() as engine:
            engine.skip_banner()
            engine.send("setoption name Threads value 2")
            engine.sync()
            engine.send("go infinite")
            engine.sync()
            engine.send("quit")
            self.assertEqual(engine.wait_exit(), 0)
            self.assertFalse(any(is_bestmove(line) for line in engine.remaining_output()))
            self.assertEqual(engine.stderr_text(), "")


class FatalErrors(unittest.TestCase):
    """What once ended the program is now an answer: a wrong set-up is reported as an
    info string (and on standard error) and leaves no position, a go keyword without its
    number is ignored. Only a failing system call ends the engine (see Ending)."""

    REJECTED = [
        ("position fen xyz", "board_from_fen(): bad FEN (pos=0)"),
        ("position fen xyz moves e2e4", "board_from_fen(): bad FEN (pos=0)"),
        ("position startpos fen  moves e2e4", "board_from_fen(): bad FEN (pos=0)"),
        ("position fen 8/8/8/8/8/8/8/8 w - - 0 1", "illegal position: no white king"),
    ]

    def test_a_rejected_position_is_reported_and_the_engine_goes_on(self):
        for line, reason in self.REJECTED:
            with self.subTest(line=line), Engine() as engine:
                engine.skip_banner()
                engine.sync()
                self.assertEqual(engine.output_after(line), [f"info string {reason}"])
                self.assertEqual(engine.output_after("go depth 1"), ["bestmove (none)"])
                engine.send("quit")
                self.assertEqual(engine.wait_exit(), 0)
                self.assertEqual(engine.stderr_text(), reason + "\n")

    def test_a_keyword_without_its_number_is_ignored(self):
        with Engine() as engine:
            engine.skip_banner()
            engine.send("setoption name Threads value 1")
            engine.send("go wtime 1000 btime")   # White's clock alone counts
            self.assertRegex(engine.read_until("bestmove", 30)[-1], r"^bestmove [a-h][1-8]")
            engine.send("go depth")              # no limit at all: until stop
            engine.read_until("info depth 2")
            engine.send("stop")
            self.assertRegex(engine.read_until("bestmove", 30)[-1], r"^bestmove [a-h][1-8]")
            engine.send("quit")
            self.assertEqual(engine.wait_exit(), 0)
            self.assertEqual(engine.stderr_text(), "")


def memory_size_mb(engine):
    with open(f"/proc/{engine.process.pid}/status") as status:
        for line in status:
            if line.startswith("VmSize:"):
                return int(line.split()[1]) / 1024.0
    raise AssertionError("no VmSize")


native_only = unittest.skipIf(
    os.environ.get("VESKAR_ENGINE_WRAPPER") or sanitized() or not os.path.isdir("/proc/self"),
    "measures the address space of a native, unsanitized process")


@native_only
class HashTable(unittest.TestCase):
    def test_hash_is_allocated_at_initialisation_and_resized_by_setoption(self):
        with Engine() as engine:
            engine.skip_banner()
            engine.send("setoption name Threads value 1")
            engine.send("setoption name Hash value 64")
            read_uci_answer(engine)
            before = memory_size_mb(engine)
            engine.sync()
            initialised = memory_size_mb(engine)
            self.assertAlmostEqual(initialised - before, 64, delta=8)

            # A size beyond the range is the nearest end of it, stored and allocated.
            steps = [
                ("setoption name hash value 128", 64, []),    # any case: re-allocated
                ("setoption name Hash value 2", 4 - 128, [BOUNDED.format("2", "Hash", "min 4 max 1024", "4")]),
                ("setoption name Hash value 3", 0, [BOUNDED.format("3", "Hash", "min 4 max 1024", "4")]),
                ("setoption name Hash value 4", 0, []),
                ("setoption name Hash value 5000", 1024 - 4,
                 [BOUNDED.format("5000", "Hash", "min 4 max 1024", "1024")]),
                ("setoption name Hash value 16", 16 - 1024, []),
            ]
            size = initialised
            for line, growth, answer in steps:
                with self.subTest(line=line):
                    self.assertEqual(engine.output_after(line), answer)
                    now = memory_size_mb(engine)
                    self.assertAlmostEqual(now - size, growth, delta=8)
                    size = now

    def test_unallocatable_hash_ends_with_the_malloc_message(self):
        import resource

        def limit_address_space():
            resource.setrlimit(resource.RLIMIT_AS, (768 << 20, 768 << 20))

        with Engine(preexec_fn=limit_address_space) as engine:
            engine.skip_banner()
            engine.send("setoption name Threads value 1")
            engine.sync()
            engine.send("setoption name Hash value 1024")
            self.assertEqual(engine.wait_exit(), 1)
            self.assertEqual(engine.remaining_output(), [])
            self.assertEqual(engine.stderr_text(), "my_malloc(): malloc(): Cannot allocate memory\n")






@unittest.skipIf(windows(), "counts the threads of a Linux process")
@unittest.skipUnless(os.path.isdir("/proc/self/task"), "needs /proc")
class WorkerThreads(unittest.TestCase):
    def test_threads_come_with_initialisation_and_a_new_count_recreates_them(self):
        processors = len(os.sched_getaffinity(0))
        with Engine() as engine:
            engine.skip_banner()
            base = thread_count(engine)   # the main thread (and any the runtime adds)
            # "uci" shows that the setoption has been executed without initialising.
            engine.send("setoption name Threads value 4")
            read_uci_answer(engine)
            self.assertEqual(thread_count(engine), base, "setoption alone must not start threads")
            engine.output_after("position startpos")
            running = min(4, processors)
            self.assertEqual(settled_thread_count(engine, base + running - 1), base + running - 1)

            # Up or down, a new count takes effect at once for the next search.
            # A count beyond the range is its nearest end, and told.
            steps = [("3", min(3, processors), []), ("4", min(4, processors), []),
                     ("99", min(16, processors), [BOUNDED.format("99", "Threads", "min 1 max 16", "16")]),
                     ("threads value 1", 1, []), ("2", min(2, processors), [])]
            for value, expected, answer in steps:
                with self.subTest(value=value):
                    line = ("setoption name " + value) if value.startswith("threads") \
                        else f"setoption name Threads value {value}"
                    self.assertEqual(engine.output_after(line), answer)
                    self.assertEqual(settled_thread_count(engine, base + expected - 1), base + expected - 1)

            engine.send("quit")
            self.assertEqual(engine.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
