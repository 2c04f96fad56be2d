"""The opening book through the built program: books written here from the published
position keys, and tests/data/lasker-trap.bin. A book move is reported with one line
and played without a search; infinite and ponder searches ignore the book; a missing
book file, or one that fails while open, is told in an "info string" line and the
engine searches."""

import os
import re
import shutil
import struct
import tempfile
import unittest

from uci_driver import SOURCE_DIR, Engine

DATA = os.path.join(SOURCE_DIR, "tests", "data")
LASKER = os.path.join(DATA, "lasker-trap.bin")
TOTALS = re.compile(r"^info time (\d+) nodes (\d+) nps (\d+) cpuload (\d+)$")


def published_keys():
    keys = {}
    with open(os.path.join(DATA, "book-key-vectors.txt")) as vectors:
        for line in vectors:
            if line.strip() and not line.startswith("#"):
                key, position = line.split(None, 1)
                keys[position.strip()] = int(key, 16)
    return keys


def code(move):
    square = lambda text: (ord(text[0]) - ord("a")) + 8 * (int(text[1]) - 1)
    return square(move[0:2]) << 6 | square(move[2:4])


def write_book(path, records):
    """records: (key, move text, weight); written sorted by key, big-endian."""
    with open(path, "wb") as book:
        for key, move, weight in sorted(records, key=lambda record: record[0]):
            book.write(struct.pack(">QHHHH", key, code(move), weight, 0, 0))


# The published vectors' positions as FENs, so that the key computation below can be
# checked against them.
VECTOR_FENS = {
    "startpos": "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "startpos moves e2e4": "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
    "startpos moves e2e4 d7d5": "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2",
    "startpos moves e2e4 d7d5 e4e5": "rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2",
    "startpos moves e2e4 d7d5 e4e5 f7f5": "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    "startpos moves e2e4 d7d5 e4e5 f7f5 e1e2": "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR b kq - 0 3",
    "startpos moves e2e4 d7d5 e4e5 f7f5 e1e2 e8f7": "rnbq1bnr/ppp1pkpp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR w - - 0 4",
    "startpos moves a2a4 b7b5 h2h4 b5b4 c2c4": "rnbqkbnr/p1pppppp/8/8/PpP4P/8/1P1PPPP1/RNBQKBNR b KQkq c3 0 3",
    "startpos moves a2a4 b7b5 h2h4 b5b4 c2c4 b4c3 a1a3": "rnbqkbnr/p1pppppp/8/8/P6P/R1p5/1P1PPPP1/1NBQKBNR b Kkq - 0 4",
}


def key_table():
    with open(os.path.join(DATA, "book-keys.txt")) as table:
        return [int(line, 16) for line in table if line.strip() and not line.startswith("#")]


def book_key(fen, table):
    """The book format's key of a FEN: pieces, castling rights, an en-passant file when a
    pawn of the side to move can take there, and the side to move."""
    placement, turn, castling, ep = fen.split()[:4]
    kinds = "pPnNbBrRqQkK"
    board = {}
    key = 0
    for rank_index, rank_text in enumerate(placement.split("/")):
        rank, file = 7 - rank_index, 0
        for c in rank_text:
            if c.isdigit():
                file += int(c)
                continue
            board[(file, rank)] = c
            key ^= table[64 * kinds.index(c) + 8 * rank + file]
            file += 1
    for i, right in enumerate("KQkq"):
        if right in castling:
            key ^= table[768 + i]
    if ep != "-":
        file, rank = ord(ep[0]) - ord("a"), 4 if turn == "w" else 3
        pawn = "P" if turn == "w" else "p"
        if board.get((file - 1, rank)) == pawn or board.get((file + 1, rank)) == pawn:
            key ^= table[772 + file]
    if turn == "w":
        key ^= table[780]
    return key


def new_engine(book):
    engine = Engine()
    engine.skip_banner()
    for name, value in (("Threads", "1"), ("OwnBook", "true"), ("BookFile", book)):
        engine.send(f"setoption name {name} value {value}")
    engine.sync()
    return engine


def run_go(engine, position, go):
    engine.send(position)
    engine.send(go)
    return engine.read_until(lambda line: line.startswith("bestmove"), 60)


class Book(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.directory = tempfile.mkdtemp(prefix="veskar-book-")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.directory)

    def test_lasker_trap_book_move_and_its_report(self):
        with new_engine(LASKER) as engine:
            run_go(engine, "position startpos", "go depth 2")   # a search first: its clock must not show
            lines = run_go(engine, "position startpos moves d2d4", "go wtime 60000 btime 60000")
            # The book line shows the table's fill as the hashfull line after it does.
            fill = re.match(r"^info hashfull (\d+)$", lines[2])
            self.assertTrue(fill, lines)
            self.assertEqual(lines[0], f"info multipv 1 depth 1 seldepth 0 score cp 1 time 0 nodes 0 hashfull {fill.group(1)} pv d7d5")
            self.assertEqual(lines[1], "info time 0 nodes 0 nps 0 cpuload 0")
            self.assertEqual(lines[3], "bestmove d7d5")
            self.assertEqual(len(lines), 4)

            # With several lines wanted the book move is not shown among the lines; it
            # is shown once, just before the answer, which is its first move.
            engine.send("setoption name MultiPV value 3")
            lines = run_go(engine, "position startpos moves d2d4", "go depth 5")
            self.assertEqual(len(lines), 4, lines)
            self.assertEqual(lines[0], "info time 0 nodes 0 nps 0 cpuload 0")
            fill = re.match(r"^info hashfull (\d+)$", lines[1])
            self.assertTrue(fill, lines)
            self.assertEqual(lines[2], f"info multipv 1 depth 1 seldepth 0 score cp 1 time 0 nodes 0 hashfull {fill.group(1)} pv d7d5")
            self.assertEqual(lines[3], "bestmove d7d5")

    def test_a_promotion_entry_gives_no_book_move(self):
        moves = "d2d4 d7d5 c2c4 e7e5 d4e5 d5d4 e2e3 f8b4 c1d2 d4e3 d2b4 e3f2 e1e2"
        with new_engine(LASKER) as engine:
            lines = run_go(engine, f"position startpos moves {moves}", "go depth 2")
            self.assertEqual(lines[0], "info depth 1")
            self.assertIn("info depth 2", lines)

    def test_infinite_and_ponder_ignore_the_book(self):
        with new_engine(LASKER) as engine:
            for go in ("go infinite", "go ponder wtime 60000 btime 60000"):
                engine.send("position startpos moves d2d4")
                engine.send(go)
                engine.expect("info depth 1")
                engine.send("stop")
                engine.read_until("bestmove")

    def test_a_missing_book_file_is_told_once_per_setting(self):
        # The first go that wants the book says why there is none, once; a new OwnBook or
        # BookFile (even the same value) makes the next such go say it again. Every go
        # searches.
        path = os.path.join(self.directory, "absent.bin")
        missing = f"info string book file {path}: No such file or directory"
        refused = 'info string setoption: "maybe" is not true or false for OwnBook; kept true'
        steps = [
            # (line sent before the go, its answer, the go, whether the go tells)
            (None, [], "go depth 1", True),
            (None, [], "go depth 1", False),
            ("setoption name Hash value 16", [], "go depth 1", False),      # another option
            (f"setoption name BookFile value {path}", [], "go infinite", False),   # no book wanted
            (None, [], "go depth 1", True),
            ("setoption name OwnBook value true", [], "go depth 1", True),
            ("setoption name OwnBook value maybe", [refused], "go depth 1", False),   # nothing set
            ("setoption name OwnBook value false", [], "go depth 1", False),
            ("setoption name OwnBook value true", [], "go wtime 1000 btime 1000", True),
        ]
        with new_engine(path) as engine:
            for number, (line, answer, go, tells) in enumerate(steps):
                with self.subTest(step=number, line=line, go=go):
                    if line is not None:
                        self.assertEqual(engine.output_after(line), answer)
                    engine.send("position startpos moves d2d4")
                    engine.send(go)
                    lines = []
                    if go == "go infinite":
                        lines = engine.read_until("info depth 1")
                        engine.send("stop")
                    lines += engine.read_until(lambda text: text.startswith("bestmove"), 60)
                    notices = [text for text in lines if text.startswith("info string")]
                    self.assertEqual(notices, [missing] if tells else [])
                    if tells:
                        self.assertEqual(lines[0], missing)   # before the search's lines
                    self.assertIn("info depth 1", lines)
                    self.assertRegex(lines[-1], r"^bestmove [a-h][1-8][a-h][1-8]")
            engine.send("quit")
            self.assertEqual(engine.wait_exit(), 0)
            self.assertEqual(engine.stderr_text(), "")

    def test_a_book_cut_short_while_open_fails_one_go_at_a_time(self):
        # The book is opened at isready and kept open; the file is then cut short. Each go
        # that reads past the new end gets no book move, one line that names the failed
        # read, and a normal search; the engine goes on, and reads the file again once it
        # is whole. The file is larger than the stream's buffer, so that the probes read
        # the file and not the block the open left in the buffer.
        start = published_keys()["startpos"]
        records = ([(start - i * 977, "a2a3", 1) for i in range(1, 501)] + [(start, "e2e4", 1)] * 3 +
                   [(start + i * 977, "h2h3", 1) for i in range(1, 501)])
        path = os.path.join(self.directory, "cut.bin")
        failure = f"info string book file {path}: read_integer(): fgetc(): EOF reached"
        # 0 and 20 bytes: the binary search's first read fails; 8042: a read of the walk
        # over the position's three entries (bytes 8000 to 8047) fails.
        for cut in (0, 20, 8042):
            with self.subTest(cut=cut):
                write_book(path, records)
                with new_engine(path) as engine:
                    engine.send("position startpos")
                    engine.sync()
                    os.truncate(path, cut)
                    for _ in range(2):
                        lines = run_go(engine, "position startpos", "go depth 2")
                        self.assertEqual(lines[0], failure)
                        self.assertEqual([line for line in lines if line.startswith("info string")], [failure])
                        self.assertEqual(lines[1], "info depth 1")
                        self.assertIn("info depth 2", lines)
                        self.assertRegex(lines[-1], r"^bestmove [a-h][1-8][a-h][1-8]( ponder \S+)?$")
                    write_book(path, records)   # whole again, the same file the engine holds
                    lines = run_go(engine, "position startpos", "go depth 2")
                    self.assertEqual(lines[-1], "bestmove e2e4")
                    self.assertEqual(len(lines), 4, lines)
                    engine.send("quit")
                    self.assertEqual(engine.wait_exit(), 0)
                    self.assertEqual(engine.stderr_text(), "")

    def test_weights_one_and_three(self):
        keys = published_keys()
        path = os.path.join(self.directory, "weighted.bin")
        write_book(path, [(keys["startpos"], "e2e4", 1), (keys["startpos"], "d2d4", 3),
                          (keys["startpos moves e2e4"], "e7e5", 0)])
        counts = {"e2e4": 0, "d2d4": 0}
        draws = 400
        with new_engine(path) as engine:
            for _ in range(draws):
                move = run_go(engine, "position startpos", "go depth 1")[-1].split()[1]
                counts[move] += 1
            # A weight of 0 is never chosen: the engine searches.
            lines = run_go(engine, "position startpos moves e2e4", "go depth 1")
            self.assertEqual(lines[0], "info depth 1")
        # 100 expected for weight 1, standard deviation about 8.7.
        self.assertEqual(counts["e2e4"] + counts["d2d4"], draws)
        self.assertGreater(counts["e2e4"], 60, counts)
        self.assertLess(counts["e2e4"], 140, counts)

    def test_the_key_computation_gives_the_published_keys(self):
        table = key_table()
        for position, key in published_keys().items():
            with self.subTest(position=position):
                self.assertEqual(book_key(VECTOR_FENS[position], table), key)

    def test_castling_stored_as_the_king_taking_its_rook(self):
        # Common tools write castling as e1h1, e1a1, e8h8, e8a8; the engine's own form,
        # the king's two-square step, is read as well.
        table = key_table()
        cases = [
            ("white short", "r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4", "e1h1", "e1g1"),
            ("black short", "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQ1RK1 b kq - 0 5", "e8h8", "e8g8"),
            ("white long", "r3kbnr/pppqpppp/2n5/3p1b2/3P1B2/2N5/PPPQPPPP/R3KBNR w KQkq - 6 5", "e1a1", "e1c1"),
            ("black long, the engine's form", "r3kbnr/pppqpppp/2n5/3p1b2/3P1B2/2N5/PPPQPPPP/R3KBNR b KQkq - 6 5",
             "e8c8", "e8c8"),
            ("an ordinary move", VECTOR_FENS["startpos"], "g1f3", "g1f3"),
        ]
        # White short castling stored where White has lost that right: not a book move.
        no_right = "r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w kq - 4 4"
        path = os.path.join(self.directory, "castling.bin")
        write_book(path, [(book_key(fen, table), move, 1) for _, fen, move, _ in cases] +
                   [(book_key(no_right, table), "e1h1", 1)])
        with new_engine(path) as engine:
            for what, fen, _, expected in cases:
                with self.subTest(what):
                    lines = run_go(engine, f"position fen {fen}", "go depth 3")
                    self.assertEqual(lines[-1], f"bestmove {expected}")
                    self.assertEqual(len(lines), 4, lines)   # the book line, totals, hashfull, bestmove
            lines = run_go(engine, f"position fen {no_right}", "go depth 1")
            self.assertEqual(lines[0], "info depth 1")   # searched instead

    def test_a_changed_book_file_takes_effect_at_once(self):
        keys = published_keys()
        path = os.path.join(self.directory, "one.bin")
        write_book(path, [(keys["startpos"], "g1f3", 1)])
        with new_engine(LASKER) as engine:
            self.assertEqual(run_go(engine, "position startpos", "go depth 1")[0], "info depth 1")
            engine.send(f"setoption name BookFile value {path}")
            self.assertEqual(run_go(engine, "position startpos", "go depth 1")[-1], "bestmove g1f3")
            engine.send("setoption name OwnBook value false")
            self.assertEqual(run_go(engine, "position startpos", "go depth 1")[0], "info depth 1")


if __name__ == "__main__":
    unittest.main()
