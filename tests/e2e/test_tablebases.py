"""Endgame tablebases through the built program: loading the tables a folder holds and
telling what was found, passing over bad folders and files without a crash, a hang or a
word on standard error, the root's choice kept to the moves of the best outcome, the
outcome as the score shown, and "tbhits" in the reports. The expected moves and outcomes
come from the tables themselves, read by independent probers (Debian's fathom command and
python-chess), for the tables in tests/data/syzygy. A build without tablebase support
skips those and checks instead that it says so and never uses a table."""

import glob
import os
import random
import re
import shutil
import signal
import stat
import tempfile
import unittest

from uci_driver import NO_TABLEBASES, Engine, finish, new_engine, tablebases, windows

SEPARATOR = ";" if windows() else ":"   # between the folders of SyzygyPath
TABLES = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "data", "syzygy"))
FOUND_ALL = "info string Syzygy tables: 9 found (5 WDL, 4 DTZ files), up to 4 men"
SCORE = re.compile(r" score (cp|mate) (-?\d+)")
TBHITS = re.compile(r" tbhits (\d+)")

# (what, FEN, the moves that keep the best outcome, its sign: 1 win, 0 draw, -1 loss)
ROOTS = [
    ("KPvK won: only the king steps that keep the opposition", "4k3/8/4K3/4P3/8/8/8/8 w - - 0 1",
     {"e6d6", "e6f6"}, 1),
    ("KPvK drawn", "8/8/8/8/8/4k3/4P3/4K3 w - - 0 1", {"e1d1", "e1f1"}, 0),
    ("KPvK drawn for the side with the pawn's enemy to move", "8/8/8/8/3k4/8/3P4/3K4 b - - 0 1",
     {"d4d3", "d4c4", "d4e4", "d4c5", "d4d5", "d4e5"}, 0),
    ("KRvK lost: defended longest (Kd4 loses two plies sooner)", "8/8/8/4k3/8/8/8/4K2R b - - 0 1",
     {"e5f6", "e5e6", "e5d6", "e5f5", "e5d5", "e5f4", "e5e4"}, -1),
    ("KRvK won at a fifty-move counter of 90: cursed, a draw under the rule",
     "8/8/8/4k3/8/8/8/4K2R w - - 90 1", {"e1d2", "e1f2", "h1h5"}, 0),
    ("KRvK lost at a counter of 90: blessed, a draw under the rule", "8/8/8/4k3/8/8/8/4K2R b - - 90 1",
     {"e5d4", "e5e4", "e5f4", "e5d5", "e5f5", "e5d6", "e5e6", "e5f6"}, 0),
    ("KPvKP with en passant: the capture is one of the wins", "8/8/8/8/2pP4/8/8/K1k5 b - d3 0 1",
     {"c1d1", "c1d2", "c4d3", "c4c3"}, 1),
    ("KPvKP with en passant: the capture only draws", "8/8/8/8/k2pP3/8/8/7K b - e3 0 1",
     {"a4a3", "a4b3", "a4b4", "d4d3"}, 1),
    # Wins near the fifty-move limit (the counter plus the least distance to zeroing at 94
    # to 100 plies): only the winning moves of the least distance. The sets are the moves
    # of least DTZ after them, read with python-chess's chess.syzygy (probe_dtz of each
    # position after a move) from the 3-4-man tables.
    ("KRvK won at the limit: counter 71 + DTZ 29", "1K6/8/8/2k5/5R2/8/8/8 w - - 71 1",
     {"b8b7", "b8c7", "b8c8", "f4a4", "f4g4", "f4h4"}, 1),
    ("KRvK won near the limit: counter 69 + DTZ 25", "R7/8/8/8/4k3/8/8/3K4 w - - 69 1", {"a8a5"}, 1),
    ("KRvK won near the limit: counter 72 + DTZ 21", "7K/2k5/8/8/8/8/8/4R3 w - - 72 1", {"e1e6"}, 1),
    ("KRvK won near the limit: counter 72 + DTZ 23", "7K/8/4R3/8/5k2/8/8/8 w - - 72 1", {"e6e7", "h8g7"}, 1),
    ("KRvK won near the limit: counter 66 + DTZ 27", "8/6R1/2k5/8/8/8/7K/8 w - - 66 1", {"g7g5", "h2g3"}, 1),
    ("KRvK won near the limit: counter 65 + DTZ 27", "8/8/8/3k4/7R/8/8/1K6 w - - 65 1", {"b1c2"}, 1),
    ("KBNvK without its DTZ table: ranked by WDL, the knight is not given away",
     "8/8/8/8/8/8/5k2/KBN5 w - - 0 1",
     {"a1a2", "a1b2", "b1a2", "b1c2", "b1d3", "b1e4", "b1f5", "b1g6", "b1h7", "c1a2", "c1b3", "c1d3"}, 1),
]


def score_sign(line):
    kind, value = SCORE.search(line).groups()
    value = int(value)
    return (value > 0) - (value < 0)


def search(engine, fen, go="go depth 6"):
    engine.send(f"position fen {fen}")
    engine.send(go)
    return engine.read_until("bestmove ")


def last_pv(lines):
    return [line for line in lines if line.startswith("info multipv 1 ")][-1]


@unittest.skipUnless(tablebases(), NO_TABLEBASES)
class Loading(unittest.TestCase):
    def test_the_tables_found_are_told_before_readyok_and_can_be_dropped(self):
        with new_engine(("Threads", "1")) as engine:
            # Loaded before the answer to isready (output_after ends with one).
            self.assertEqual(engine.output_after(f"setoption name SyzygyPath value {TABLES}"), [FOUND_ALL])
            lines = search(engine, "4k3/8/4K3/4P3/8/8/8/8 w - - 0 1")
            reports = [line for line in lines if " nodes " in line]
            self.assertTrue(reports, lines)
            self.assertTrue(all(TBHITS.search(line) for line in reports), lines)
            # Dropped: the reports are those of an engine without tables.
            self.assertEqual(engine.output_after("setoption name SyzygyPath value <empty>"), [])
            lines = search(engine, "4k3/8/4K3/4P3/8/8/8/8 w - - 0 1")
            self.assertFalse([line for line in lines if "tbhits" in line], lines)
            finish(self, engine)

    def test_the_path_set_again_and_again_loads_anew_each_time(self):
        # As a match runner does before every game: the same tables again, none, a folder
        # that is not there, the tables once more; each time the engine answers and the
        # library's release of the tables leaves standard error empty.
        with new_engine(("Threads", "2")) as engine:
            for path, told in ((TABLES, [FOUND_ALL]), (TABLES, [FOUND_ALL]), ("<empty>", []),
                               (TABLES, [FOUND_ALL]), ("/no/such/folder", [
                                   "info string SyzygyPath: /no/such/folder: no such folder",
                                   "info string Syzygy tables: none found"]), (TABLES, [FOUND_ALL])):
                with self.subTest(path=path):
                    self.assertEqual(engine.output_after(f"setoption name SyzygyPath value {path}"), told)
                    lines = search(engine, "4k3/8/4K3/4P3/8/8/8/8 w - - 0 1")
                    self.assertIn(lines[-1].split()[1], {"e6d6", "e6f6"})
            finish(self, engine)

    def test_bad_folders_and_files_are_told_and_passed_over(self):
        with tempfile.TemporaryDirectory() as work:
            empty = os.path.join(work, "empty")
            os.mkdir(empty)
            a_file = os.path.join(work, "a-file")
            open(a_file, "w").close()
            # A folder with a KRvK WDL table cut short, and a KQvK one whose header is wrong;
            # the KPvK tables beside them are sound.
            damaged = os.path.join(work, "damaged")
            os.mkdir(damaged)
            for name in ("KPvK.rtbw", "KPvK.rtbz", "KRvK.rtbz", "KQvK.rtbz"):
                shutil.copy(os.path.join(TABLES, name), damaged)
            with open(os.path.join(TABLES, "KRvK.rtbw"), "rb") as source:
                data = source.read()
            cut = len(data) // 2 + 1
            with open(os.path.join(damaged, "KRvK.rtbw"), "wb") as target:
                target.write(data[:cut])
            with open(os.path.join(TABLES, "KQvK.rtbw"), "rb") as source:
                data = source.read()
            with open(os.path.join(damaged, "KQvK.rtbw"), "wb") as target:
                target.write(b"\0\0\0\0" + data[4:])
            missing = os.path.join(work, "missing")
            cases = [
                (missing, [f"info string SyzygyPath: {missing}: no such folder",
                           "info string Syzygy tables: none found"]),
                (a_file, [f"info string SyzygyPath: {a_file}: not a folder",
                          "info string Syzygy tables: none found"]),
                (empty, [f"info string SyzygyPath: {empty}: no table files",
                         "info string Syzygy tables: none found"]),
                (damaged, [
                    f"info string Syzygy table {os.path.join(damaged, 'KQvK.rtbw')}: "
                    "not a table of its kind (wrong header), not used",
                    f"info string Syzygy table {os.path.join(damaged, 'KRvK.rtbw')}: cut short ({cut} bytes), not used",
                    f"info string Syzygy table {os.path.join(damaged, 'KQvK.rtbz')}: no sound WDL table beside it, not used",
                    f"info string Syzygy table {os.path.join(damaged, 'KRvK.rtbz')}: no sound WDL table beside it, not used",
                    "info string Syzygy tables: 2 found (1 WDL, 1 DTZ files), up to 3 men"]),
                (f"{missing}{SEPARATOR}{TABLES}", [f"info string SyzygyPath: {missing}: no such folder", FOUND_ALL]),
            ]
            # The private folder of links made for the damaged folder goes with the process.
            for path, told in cases:
                with self.subTest(path=path), new_engine(("Threads", "2")) as engine:
                    self.assertEqual(engine.output_after(f"setoption name SyzygyPath value {path}"), told)
                    # Every ending searches and answers, the damaged tables' ones too.
                    for fen in ("8/8/8/4k3/8/8/8/4K2R w - - 0 1", "8/8/8/4k3/8/8/8/4K2Q w - - 0 1",
                                "4k3/8/4K3/4P3/8/8/8/8 w - - 0 1"):
                        self.assertRegex(search(engine, fen)[-1], r"^bestmove [a-h][1-8][a-h][1-8]")
                    finish(self, engine)
            self.assertEqual(link_folders(tempfile.gettempdir(), work), set())


# One ending of each material of the test tables: every one must search and answer
# whatever was damaged.
ENDINGS = ["4k3/8/4K3/4P3/8/8/8/8 w - - 0 1", "8/8/3k4/3p4/8/3P4/3K4/8 w - - 0 1",
           "8/8/8/8/2pP4/8/8/K1k5 b - d3 0 1", "8/8/8/4k3/8/8/8/4K2Q w - - 0 1",
           "8/8/8/4k3/8/8/8/4K2R b - - 0 1", "8/8/8/8/8/8/5k2/KBN5 w - - 0 1"]
WITHOUT_KPVKP = "info string Syzygy tables: 2 found (1 WDL, 1 DTZ files), up to 3 men"


def table_bytes(name):
    with open(os.path.join(TABLES, name), "rb") as source:
        return source.read()


def scrambled(data, keep=4):
    """The bytes after the first `keep` replaced by a fixed random sequence."""
    noise = random.Random(31)
    return data[:keep] + bytes(noise.randrange(256) for _ in range(len(data) - keep))


def flipped(data, at):
    return data[:at] + bytes([data[at] ^ 0xFF]) + data[at + 1:]


def table_folder(folder, names, **damaged):
    """A folder with copies of the named test tables and the damaged files given (name:
    bytes, or None for a FIFO)."""
    os.makedirs(folder, exist_ok=True)
    for name in names:
        shutil.copy(os.path.join(TABLES, name), folder)
    for name, data in damaged.items():
        name = name.replace("_", ".")
        if data is None:
            os.mkfifo(os.path.join(folder, name))
        else:
            with open(os.path.join(folder, name), "wb") as target:
                target.write(data)
    return folder


def told_damaged(folder, *names):
    return [f"info string Syzygy table {os.path.join(folder, name)}: damaged (the prober cannot read it), not used"
            for name in names]


def no_wdl_beside(folder, name):
    return f"info string Syzygy table {os.path.join(folder, name)}: no sound WDL table beside it, not used"


KPVK = ("KPvK.rtbw", "KPvK.rtbz")


def content_cases(work):
    """(what, path, the lines told): tables whose content only the prober can judge. On
    POSIX each is probed in a child process at load; the Windows program cannot."""
    d = lambda name: os.path.join(work, name)
    return [
        ("a WDL table cut to one block and the tail (80 bytes)",
         table_folder(d("cut80"), KPVK + ("KPvKP.rtbz",), KPvKP_rtbw=table_bytes("KPvKP.rtbw")[:80]),
         told_damaged(d("cut80"), "KPvKP.rtbw") + [no_wdl_beside(d("cut80"), "KPvKP.rtbz"), WITHOUT_KPVKP]),
        ("a WDL table with its magic number kept and the rest scrambled",
         table_folder(d("scrambled"), KPVK + ("KPvKP.rtbz",), KPvKP_rtbw=scrambled(table_bytes("KPvKP.rtbw"))),
         told_damaged(d("scrambled"), "KPvKP.rtbw") + [no_wdl_beside(d("scrambled"), "KPvKP.rtbz"), WITHOUT_KPVKP]),
        ("a WDL table holding another table's bytes",
         table_folder(d("other"), KPVK + ("KPvKP.rtbz",), KPvKP_rtbw=table_bytes("KQvK.rtbw")),
         told_damaged(d("other"), "KPvKP.rtbw") + [no_wdl_beside(d("other"), "KPvKP.rtbz"), WITHOUT_KPVKP]),
        ("a WDL table with one header byte flipped",
         table_folder(d("flipped"), KPVK + ("KPvKP.rtbz",), KPvKP_rtbw=flipped(table_bytes("KPvKP.rtbw"), 4)),
         told_damaged(d("flipped"), "KPvKP.rtbw") + [no_wdl_beside(d("flipped"), "KPvKP.rtbz"), WITHOUT_KPVKP]),
        ("a DTZ table scrambled: found at load, not at the first search in its material",
         table_folder(d("dtz"), KPVK + ("KPvKP.rtbw",), KPvKP_rtbz=scrambled(table_bytes("KPvKP.rtbz"))),
         told_damaged(d("dtz"), "KPvKP.rtbz") +
         ["info string Syzygy tables: 3 found (2 WDL, 1 DTZ files), up to 4 men"]),
    ]


def path_cases(work):
    """(what, path, the lines told, POSIX only): odd paths and files the engine's own
    checks catch before the prober sees anything."""
    d = lambda name: os.path.join(work, name)
    long_name = d("x" * 300)
    longer_than_a_line = os.path.join(work, *(["folder"] * 700))
    table_folder(d("repeat"), KPVK)
    loop = d("loop")
    if not windows():
        os.symlink(loop, loop)
    return [
        ("a 16-byte file with the right magic number",
         table_folder(d("magic16"), KPVK + ("KPvKP.rtbz",), KPvKP_rtbw=table_bytes("KPvKP.rtbw")[:16]),
         [f"info string Syzygy table {d('magic16')}/KPvKP.rtbw: cut short (16 bytes), not used",
          no_wdl_beside(d("magic16"), "KPvKP.rtbz"), WITHOUT_KPVKP], False),
        ("a FIFO named as a table", table_folder(d("fifo"), KPVK, KQvK_rtbw=None),
         [f"info string Syzygy table {d('fifo')}/KQvK.rtbw: not a regular file, not used", WITHOUT_KPVKP], True),
        ("a separator after the folder", f"{TABLES}{SEPARATOR}", [FOUND_ALL], False),
        ("separators before, after and doubled", f"{SEPARATOR}{SEPARATOR}{TABLES}{SEPARATOR * 3}", [FOUND_ALL], False),
        ("names the prober never opens: sides or pieces out of its order",
         table_folder(d("order"), KPVK, KvKQ_rtbw=table_bytes("KQvK.rtbw"), KRQvK_rtbw=table_bytes("KQvK.rtbw"),
                      KRQvK_rtbz=table_bytes("KQvK.rtbz")),
         [f"info string Syzygy table {d('order')}/KRQvK.rtbw: the prober reads this material only as KQRvK.rtbw, "
          "not used",
          f"info string Syzygy table {d('order')}/KRQvK.rtbz: the prober reads this material only as KQRvK.rtbz, "
          "not used",
          f"info string Syzygy table {d('order')}/KvKQ.rtbw: the prober reads this material only as KQvK.rtbw, "
          "not used", WITHOUT_KPVKP], False),
        ("a folder whose tables are all in an earlier one", f"{TABLES}{SEPARATOR}{d('repeat')}",
         [f"info string SyzygyPath: {d('repeat')}: its tables are all in an earlier folder, not used", FOUND_ALL],
         False),
        ("a folder that is a link to itself", loop,
         [f"info string SyzygyPath: {loop}: Too many levels of symbolic links",
          "info string Syzygy tables: none found"], True),
        ("a folder name too long", long_name,
         [f"info string SyzygyPath: {long_name}: File name too long", "info string Syzygy tables: none found"], True),
        ("a path longer than the longest line the engine used to write: the reason at its end",
         longer_than_a_line,
         [f"info string SyzygyPath: {longer_than_a_line}: File name too long",
          "info string Syzygy tables: none found"], True),
    ]


def load_and_play(test, engine, path, told):
    """Sets the path, checks the lines told, then that every ending searches and the
    engine still answers."""
    test.assertEqual(engine.output_after(f"setoption name SyzygyPath value {path}"), told)
    for fen in ENDINGS:
        test.assertRegex(search(engine, fen)[-1], r"^bestmove [a-h][1-8][a-h][1-8]")
    test.assertEqual(engine.output_after(), [])


def link_folders(base, tables=None):
    """The engines' link folders in base; with tables, only those whose links lead into
    that folder of tables (other engines, of other tests running at the same time, make
    and remove folders of their own beside them)."""
    found = set()
    for folder in glob.glob(os.path.join(base, "veskar-syzygy-*")):
        try:
            targets = [os.path.realpath(os.path.join(folder, name)) for name in os.listdir(folder)]
        except OSError:   # another engine's, removed meanwhile or not ours to read
            targets = []
        if tables is None or any(target.startswith(os.path.realpath(tables) + os.sep) for target in targets):
            found.add(folder)
    return found


@unittest.skipUnless(tablebases(), NO_TABLEBASES)
class DamagedTables(unittest.TestCase):
    @unittest.skipIf(windows(), "the Windows program cannot judge a table's content (no child process)")
    def test_a_table_whose_content_cannot_be_read_is_told_and_passed_over(self):
        with tempfile.TemporaryDirectory() as work:
            for what, path, told in content_cases(work):
                with self.subTest(what), new_engine(("Threads", "2")) as engine:
                    load_and_play(self, engine, path, told)
                    finish(self, engine)
            self.assertEqual(link_folders(tempfile.gettempdir(), work), set())

    def test_odd_paths_and_files_are_told_and_passed_over(self):
        with tempfile.TemporaryDirectory() as work:
            for what, path, told, posix_only in path_cases(work):
                if posix_only and windows():
                    continue
                with self.subTest(what), new_engine(("Threads", "2")) as engine:
                    load_and_play(self, engine, path, told)
                    finish(self, engine)

    @unittest.skipIf(windows(), "folder permissions are POSIX")
    @unittest.skipIf(not windows() and os.geteuid() == 0, "root lists every folder: needs a user without root rights")
    def test_folders_the_user_may_not_list_or_reach_are_told_and_never_handed_over(self):
        # A FIFO and a 16-byte file of the right magic hide there: the prober, given the
        # folder, would hang on the one and abort on the other.
        with tempfile.TemporaryDirectory() as work:
            hidden = table_folder(os.path.join(work, "hidden"), (), KQvK_rtbw=None,
                                  KPvKP_rtbw=table_bytes("KPvKP.rtbw")[:16])
            # And a folder inside one that may not be searched: there, but not to be reached.
            closed = os.path.join(work, "closed")
            unreachable = table_folder(os.path.join(closed, "tables"), KPVK)
            os.chmod(hidden, stat.S_IWUSR | stat.S_IXUSR)
            os.chmod(closed, 0)
            try:
                for folder in (hidden, unreachable):
                    with self.subTest(folder=folder), new_engine(("Threads", "2")) as engine:
                        load_and_play(self, engine, f"{folder}{SEPARATOR}{TABLES}",
                                      [f"info string SyzygyPath: {folder}: Permission denied", FOUND_ALL])
                        finish(self, engine)
            finally:
                os.chmod(hidden, stat.S_IRWXU)
                os.chmod(closed, stat.S_IRWXU)


@unittest.skipUnless(tablebases(), NO_TABLEBASES)
@unittest.skipIf(windows(), "the private folder's rights and its removal at a signal are POSIX")
class PrivateLinkFolder(unittest.TestCase):
    def start(self, tmpdir, work):
        damaged = table_folder(os.path.join(work, "damaged"), KPVK + ("KPvKP.rtbz",),
                               KPvKP_rtbw=table_bytes("KPvKP.rtbw")[:80])
        engine = Engine(extra_env={"TMPDIR": tmpdir}, preexec_fn=lambda: os.umask(0))
        engine.skip_banner()
        told = told_damaged(damaged, "KPvKP.rtbw") + [no_wdl_beside(damaged, "KPvKP.rtbz"), WITHOUT_KPVKP]
        load_and_play(self, engine, damaged, told)
        return engine

    def test_made_private_and_removed_when_a_signal_ends_the_engine(self):
        for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal=sig.name), tempfile.TemporaryDirectory() as work:
                tmpdir = os.path.join(work, "tmp")
                os.mkdir(tmpdir)
                with self.start(tmpdir, work) as engine:
                    folders = link_folders(tmpdir)
                    self.assertEqual(len(folders), 1, folders)
                    folder = folders.pop()
                    # Made as mkdtemp makes it: only its owner, this user, may enter,
                    # whatever the umask (0 here); a name of six characters nobody guesses.
                    self.assertRegex(os.path.basename(folder), r"^veskar-syzygy-[A-Za-z0-9]{6}$")
                    status = os.lstat(folder)
                    self.assertTrue(stat.S_ISDIR(status.st_mode))
                    self.assertEqual(stat.S_IMODE(status.st_mode), 0o700)
                    self.assertEqual(status.st_uid, os.geteuid())
                    engine.process.send_signal(sig)
                    self.assertEqual(engine.wait_exit(), -sig)
                    self.assertEqual(link_folders(tmpdir), set())
                    self.assertEqual(engine.stderr_text(), "")

    def test_a_temporary_folder_the_path_cannot_name_or_an_empty_one_is_passed_over(self):
        # Its name in the prober's path would be cut at ':'; an empty TMPDIR names none.
        # The folder of links is then made in /tmp, and goes with the engine.
        with tempfile.TemporaryDirectory() as work:
            colon = os.path.join(work, "a:b")
            os.mkdir(colon)
            for tmpdir in (colon, ""):
                with self.subTest(tmpdir=tmpdir):
                    with self.start(tmpdir, work) as engine:
                        self.assertEqual(len(link_folders("/tmp", work)), 1)
                        self.assertEqual(link_folders(colon), set())
                        finish(self, engine)
                    self.assertEqual(link_folders("/tmp", work), set())


@unittest.skipUnless(tablebases(), NO_TABLEBASES)
class RootChoice(unittest.TestCase):
    def test_the_move_keeps_the_best_outcome_and_the_score_tells_it(self):
        with new_engine(("Threads", "2"), ("SyzygyPath", TABLES)) as engine:
            for what, fen, best_moves, sign in ROOTS:
                with self.subTest(what):
                    lines = search(engine, fen)
                    self.assertIn(lines[-1].split()[1], best_moves, lines[-3:])
                    self.assertEqual(score_sign(last_pv(lines)), sign, last_pv(lines))
            finish(self, engine)

    def test_searchmoves_and_multipv_work_on_the_moves_kept(self):
        with new_engine(("Threads", "1"), ("MultiPV", "3"), ("SyzygyPath", TABLES)) as engine:
            # Two moves keep the win: MultiPV shows those two only.
            lines = search(engine, "4k3/8/4K3/4P3/8/8/8/8 w - - 0 1")
            heads = {line.split(" pv ")[1].split()[0] for line in lines if line.startswith("info multipv")}
            self.assertEqual(heads, {"e6d6", "e6f6"})
            # Among the listed moves the best outcome is kept: a draw if only draws are listed.
            lines = search(engine, "4k3/8/4K3/4P3/8/8/8/8 w - - 0 1", "go depth 6 searchmoves e6d5 e6f6 e6f5")
            self.assertEqual(lines[-1].split()[1], "e6f6")
            lines = search(engine, "4k3/8/4K3/4P3/8/8/8/8 w - - 0 1", "go depth 6 searchmoves e6d5 e6f5")
            self.assertIn(lines[-1].split()[1], {"e6d5", "e6f5"})
            self.assertEqual(score_sign(last_pv(lines)), 0, last_pv(lines))
            finish(self, engine)

    def test_without_the_fifty_move_rule_a_cursed_win_is_a_win(self):
        with new_engine(("Threads", "1"), ("Syzygy50MoveRule", "false"), ("SyzygyPath", TABLES)) as engine:
            lines = search(engine, "8/8/8/4k3/8/8/8/4K2R w - - 90 1")
            self.assertEqual(score_sign(last_pv(lines)), 1, last_pv(lines))
            finish(self, engine)


NODES = re.compile(r" nodes (\d+)")


def depth_search(tables, fen, depth):
    """The last line of a one-thread search to a depth, with or without the tables."""
    options = [("Threads", "1")] + ([("SyzygyPath", TABLES)] if tables else [])
    with new_engine(*options) as engine:
        lines = search(engine, fen, f"go depth {depth}")
        engine.send("quit")
        return last_pv(lines)


@unittest.skipUnless(tablebases(), NO_TABLEBASES)
class WonEndings(unittest.TestCase):
    """A won ending the tables hold searches as fast as without them (after a null move the
    clock is zero only for the repetition test: that position is never probed), and a mate
    the search finds is shown in place of the tables' win."""

    # (what, FEN, depth, the mate the search finds by then or None)
    CASES = [
        ("KRvK, every move wins", "8/8/8/4k3/8/8/8/R3K3 w - - 0 1", 12, None),
        ("KQvK, a mate in 8 found at depth 12", "8/8/8/8/2k5/8/1Q6/3K4 w - - 0 1", 12, 8),
    ]

    def test_no_more_nodes_than_without_the_tables_and_the_mate_shown(self):
        for what, fen, depth, mate in self.CASES:
            with self.subTest(what):
                plain = depth_search(False, fen, depth)
                line = depth_search(True, fen, depth)
                nodes, plain_nodes = (int(NODES.search(x).group(1)) for x in (line, plain))
                # The tables only ever cut (a loss they see is no longer searched), and here
                # the root's moves all keep the win: the same search, at most as many nodes.
                self.assertLessEqual(nodes, plain_nodes, (line, plain))
                if mate is None:
                    self.assertEqual(nodes, plain_nodes, (line, plain))
                    self.assertIn(" score cp 29499 ", line)
                else:
                    self.assertIn(f" score mate {mate} ", plain)
                    self.assertIn(f" score mate {mate} ", line)


@unittest.skipUnless(tablebases(), NO_TABLEBASES)
class Reports(unittest.TestCase):
    def test_tbhits_are_shown_and_never_fall(self):
        # A capture into a table and a pawn that must promote: the search probes.
        with new_engine(("Threads", "2"), ("SyzygyPath", TABLES)) as engine:
            lines = search(engine, "8/8/8/3k4/8/8/3PK3/2R5 w - - 0 1", "go depth 8")
            counts = [int(m.group(1)) for m in map(TBHITS.search, lines) if m]
            self.assertTrue(counts, lines)
            self.assertEqual(counts, sorted(counts), lines)
            self.assertGreater(counts[-1], 0, lines)
            finish(self, engine)


UNSUPPORTED = "info string SyzygyPath: this build has no tablebase support (built without Fathom), no table used"
TIMES = re.compile(r" (time|nps|hashfull) \d+")


def searched(engine, fen):
    """The lines and the answer of a search, without their times and the table's fill."""
    return [TIMES.sub("", line) for line in search(engine, fen) if line.startswith(("info multipv ", "bestmove "))]


@unittest.skipIf(tablebases(), "built with tablebase support: the tables are tested above")
class WithoutTablebaseSupport(unittest.TestCase):
    def test_a_path_is_answered_once_and_the_empty_one_silently(self):
        with new_engine(("Threads", "1")) as engine:
            for path, told in ((TABLES, [UNSUPPORTED]), ("<empty>", []), ("/no/such/folder", [UNSUPPORTED]),
                               (f"{TABLES}{SEPARATOR}{TABLES}", [UNSUPPORTED]), ("<empty>", [])):
                with self.subTest(path=path):
                    self.assertEqual(engine.output_after(f"setoption name SyzygyPath value {path}"), told)
            # The probing options are taken as in any build, without a word.
            for name, value in (("SyzygyProbeDepth", "1"), ("Syzygy50MoveRule", "false"), ("SyzygyProbeLimit", "7")):
                self.assertEqual(engine.output_after(f"setoption name {name} value {value}"), [])
            finish(self, engine)

    def test_no_table_is_ever_used(self):
        # With the test tables' folder given, every search of an ending the tables hold
        # is the search of an engine never given a path: the same lines, no tbhits, no
        # tablebase score.
        with new_engine(("Threads", "1")) as plain, \
                new_engine(("Threads", "1"), ("SyzygyProbeDepth", "1"), ("SyzygyPath", TABLES)) as given:
            for what, fen, _, _ in ROOTS:
                with self.subTest(what):
                    plain.send("ucinewgame")
                    given.send("ucinewgame")
                    expected = searched(plain, fen)
                    lines = searched(given, fen)
                    self.assertEqual(lines, expected)
                    self.assertFalse([line for line in lines if "tbhits" in line], lines)
                    # Every score is searched, none a tablebase win or loss (a mate may be found).
                    scores = [m.groups() for m in map(SCORE.search, lines) if m]
                    self.assertTrue(scores, lines)
                    self.assertTrue(all(kind == "mate" or abs(int(value)) < 29245 for kind, value in scores), lines)
            finish(self, plain)
            finish(self, given)


if __name__ == "__main__":
    unittest.main()
