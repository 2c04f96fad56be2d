"""What the engine's clients rely on, as one table of cases: interfaces, match runners
and client libraries (python-chess, fastchess) read the protocol strictly. Each case
gives the lines sent, what must come out, and the time within which it must come
(a generous read time-out that tells an answer from a hang; nothing here is timed).

- no legal move (checkmate, stalemate): the result as a score of depth 0, then
  "bestmove (none)", no move (a null move "0000" would be played by a client);
- a rejected set-up is answered by one info string saying what is wrong with it (no
  white king, two black kings, a pawn on the first or last rank, the side not to move in
  check, ...), and no position stays: a go then answers "bestmove (none)";
- "go nodes N" ends by itself near N nodes of all threads together;
- "searchmoves" restricts the root, also with MultiPV; bad moves in it are skipped;
- a bare "go" searches until "stop";
- a CR before the newline, and blanks or tabs at the end of a line, are no part of it;
- a negative clock is an empty clock: one depth, then the answer;
- the answer is the first move of the last line printed, with any thread count;
- with several threads no line is deeper than a depth limit, and under MultiPV the last
  lines shown are one set of one depth with distinct first moves, the best first;
- under MultiPV every report is the whole set, multipv 1 to N in rank order, each line
  with its own depth: what a client keeps after each report never repeats a first move;
- every pv line carries "nps" (with a time above 0) and "hashfull" after its nodes, and
  the separate totals and hashfull lines stay;
- "hashfull" is per mille: never above 1000, on any line, with many threads on a small
  table;
- every node count is the total of all threads and never falls; nps comes with time;
- the default thread count follows the processors the process may run on;
- a new "Threads" value takes effect for the next search;
- a partial input line never holds up a running search;
- Chess960 (UCI_Chess960, or a castling field in file letters): castling is read and
  written as the king taking its own rook; a castling letter naming no rook is dropped;
  K Q k q beside a file letter name the outermost rook, in any order of the letters;
- UCI_ShowWDL: every score, of every MultiPV line, carries "wdl W D L" summing to 1000,
  the win rate rising with the score; a mate, a tablebase result and a game over are
  exact; off, no line carries one;
- setoption: an unknown name is told by name; a number beyond an option's range is
  stored as the nearest end of it and told, so no later line names a value out of range;
- a tab inside a setoption value is kept as sent (a file name), while tabs elsewhere
  separate words as blanks do, in a position, a go and an option's name alike.
"""

import os
import re
import time
import unittest
from dataclasses import dataclass

from uci_driver import Engine, sanitized, windows, thread_count, settled_thread_count, tablebases, NO_TABLEBASES

BESTMOVE = re.compile(r"^bestmove (\S+)(?: ponder (\S+))?$")
MOVE = re.compile(r"^[a-h][1-8][a-h][1-8][nbrq]?$")
PV = re.compile(r"^info multipv (\d+) depth (\d+) .* pv (\S+(?: \S+)*)$")
DEPTH_START = re.compile(r"^info depth (\d+)$")
TOTALS = re.compile(r"^info time (\d+) nodes (\d+) nps (\d+) cpuload (\d+)$")
NODES = re.compile(r" nodes (\d+)")
TIME_AND_NPS = re.compile(r" time (\d+) nodes \d+ nps (\d+)")

MATED_AFTER_MOVES = "position startpos moves f2f3 e7e5 g2g4 d8h4"          # fool's mate
STALEMATE_AFTER_MOVE = "position fen 7k/8/6K1/8/8/8/8/5Q2 w - - 0 1 moves f1f7"
CHECKMATE_FEN = "position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1"
MATE_IN_ONE = "position fen 7k/8/5K2/6Q1/8/8/8/8 w - - 0 1"   # an infinite search reaches its last depth at once
MIDDLEGAME = "position fen r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10"
# Positions with several good moves, where threads and lines disagree most.
VARIED = ["position startpos", MIDDLEGAME,
          "position fen r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
          "position fen r2q1rk1/ppp2ppp/2n1bn2/3p4/3P4/2NBPN2/PP3PPP/R2Q1RK1 w - - 0 9",
          "position fen 8/5pk1/6p1/8/2Q5/6P1/5PK1/3q4 w - - 0 1"]
SCORE = re.compile(r" score (cp|mate) (-?\d+)")
SCORE_WDL = re.compile(r" score (cp|mate) (-?\d+)(?: lowerbound| upperbound)? wdl (\d+) (\d+) (\d+) ")
TABLES = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "data", "syzygy"))

# Generous: they tell an answer from a hang on a loaded machine, they time nothing.
ANSWER = 30.0


@dataclass
class Raw:
    """Bytes written exactly as given (no newline added)."""
    data: bytes


@dataclass
class Pause:
    seconds: float


@dataclass
class Read:
    """Read until a line starting with `prefix`, within `within` seconds."""
    prefix: str = "bestmove"
    within: float = ANSWER


@dataclass
class NoLine:
    """No line starting with `prefix` arrives within `seconds`."""
    prefix: str
    seconds: float


@dataclass
class Case:
    name: str
    steps: list
    check: object = None          # check(test, lines): the lines read by every Read
    options: tuple = (("Threads", "1"),)
    needs_tablebases: bool = False
    stderr: str = ""              # all that standard error holds at the end


def bestmove(lines):
    m = BESTMOVE.match(lines[-1])
    assert m, lines[-1]
    return m.group(1)


def searches(lines):
    """The lines of each search, split after every bestmove."""
    result, current = [], []
    for line in lines:
        current.append(line)
        if line.startswith("bestmove"):
            result.append(current)
            current = []
    return result


def last_pv_first_move(search):
    first = [PV.match(line).group(3).split()[0] for line in search if PV.match(line) and PV.match(line).group(1) == "1"]
    return first[-1] if first else None


def final_nodes(search):
    return int([m for m in map(TOTALS.match, search) if m][-1].group(2))


def check_game_over(*results):
    """Each search ends the game: no line searched, the result as a score of depth 0
    ("mate 0" for checkmate, "cp 0" for stalemate), then "bestmove (none)"."""
    def check(test, lines):
        done = searches(lines)
        test.assertEqual(len(done), len(results), lines)
        for search, result in zip(done, results):
            test.assertEqual(search[-2:], [f"info depth 0 score {result}", "bestmove (none)"])
            test.assertFalse(any(PV.match(line) for line in search), search)
    return check


def check_nodes_near(limit):
    def check(test, lines):
        for search in searches(lines):
            test.assertTrue(MOVE.match(bestmove(search)), search[-1])
            test.assertGreaterEqual(final_nodes(search), limit // 2)
            test.assertLessEqual(final_nodes(search), limit + limit // 10)
    return check


def check_depth_one_legal(test, lines):
    for search in searches(lines):
        test.assertEqual([int(m.group(1)) for m in map(DEPTH_START.match, search) if m], [1], search)
        test.assertTrue(MOVE.match(bestmove(search)), search[-1])


def check_moves_from(allowed, max_lines=None):
    def check(test, lines):
        for search in searches(lines):
            heads = {PV.match(line).group(3).split()[0] for line in search if PV.match(line)}
            test.assertTrue(heads, search)
            if allowed is not None:
                test.assertLessEqual(heads, set(allowed), search)
                test.assertIn(bestmove(search), allowed)
            else:
                test.assertTrue(MOVE.match(bestmove(search)), search[-1])
            if max_lines is not None:
                numbers = {int(PV.match(line).group(1)) for line in search if PV.match(line)}
                test.assertEqual(max(numbers), max_lines, search)
    return check


def check_answers_black(test, lines):
    # After e2e4 the engine plays for Black: its move leaves the seventh or eighth rank.
    test.assertIn(bestmove(lines)[1], "78", lines[-1])


def check_consistent_reports(test, lines):
    """The answer is the first move of the last "multipv 1" line; node counts of a
    search never fall; a line with a time above 0 carries a rate above 0."""
    for search in searches(lines):
        test.assertEqual(last_pv_first_move(search), bestmove(search), search[-6:])
        counts = [int(m.group(1)) for m in map(NODES.search, search) if m]
        test.assertEqual(counts, sorted(counts), search)
        for m in map(TIME_AND_NPS.search, search):
            if m and int(m.group(1)) > 0:
                test.assertGreater(int(m.group(2)), 0, search)


def check_long_lines(test, lines):
    # The over-long line is reported once and none of it is played: White is still to
    # move. A long line that fits is taken whole: both moves are played.
    test.assertEqual(lines[0], "info string command line longer than 65535 characters ignored")
    first, second = searches(lines[1:])
    test.assertIn(bestmove(first)[1], "12", first[-1])
    test.assertIn(bestmove(second)[1], "12", second[-1])


def check_deferred_commands(test, lines):
    # The search that was running answers for its own position, with one line; the
    # position and MultiPV sent during it hold for the next search, and the go sent
    # during it was ignored.
    first, second = searches(lines)
    test.assertTrue(bestmove(first) == "g5g7" or bestmove(first)[1] in "12", first[-1])
    test.assertFalse(any(line.startswith("info multipv 2 ") for line in first), first)
    check_answers_black(test, second)
    test.assertTrue(any(line.startswith("info multipv 2 ") for line in second), second)


def go_depth(depth):
    return f"go depth {3 if sanitized() else depth}"


def limited_depth(depth):
    return 3 if sanitized() else depth


def score_order(line):
    """A line's score as a number that orders mates beyond every centipawn score."""
    kind, value = SCORE.search(line).groups()
    value = int(value)
    if kind == "cp":
        return value
    return 100000 - value if value > 0 else -100000 - value


def check_one_set_of_lines(lines_wanted, depth_limit=None):
    """No line is deeper than the depth limit; the last line shown for each multipv
    number (what a client keeps) forms one set: every number once, one depth, distinct
    first moves, sorted best first, and the answer is the first move of multipv 1."""
    def check(test, lines):
        for search in searches(lines):
            shown = [m for m in map(PV.match, search) if m]
            test.assertTrue(shown, search)
            if depth_limit is not None:
                test.assertLessEqual(max(int(m.group(2)) for m in shown), depth_limit, search)
            last = {}
            for m in shown:
                last[int(m.group(1))] = m
            test.assertEqual(sorted(last), list(range(1, lines_wanted + 1)), search)
            final = [last[k] for k in sorted(last)]
            firsts = [m.group(3).split()[0] for m in final]
            test.assertEqual(len(set(firsts)), len(firsts), final)
            test.assertEqual(len({m.group(2) for m in final}), 1, final)
            scores = [score_order(m.group(0)) for m in final]
            test.assertEqual(scores, sorted(scores, reverse=True), final)
            test.assertEqual(firsts[0], bestmove(search), search[-6:])
    return check


# Impossible set-ups, each with what the engine says is wrong with it.
REJECTED_SET_UPS = [
    ("8/8/8/8/8/8/8/8 w - - 0 1", "no white king"),
    ("4k3/8/8/8/8/8/8/8 w - - 0 1", "no white king"),
    ("8/8/8/8/8/8/8/4K3 b - - 0 1", "no black king"),
    ("k6k/8/8/8/8/8/8/4K3 w - - 0 1", "2 black kings"),
    ("4k3/8/8/8/8/P7/PPPPPPPP/4K3 w - - 0 1", "more than 8 white pawns"),
    ("4k2P/8/8/8/8/8/8/4K3 w - - 0 1", "a white pawn on h8 (pawns stand on ranks 2 to 7)"),
    ("4k3/8/8/8/8/8/8/p3K3 b - - 0 1", "a black pawn on a1 (pawns stand on ranks 2 to 7)"),
    ("QQQQQQQQ/QQQQQQQK/P7/8/8/8/8/k7 b - - 0 1", "more than 16 white men"),
    ("4k3/8/8/8/8/8/4R3/4K3 w - - 0 1", "the side not to move (Black) is in check"),
    ("4k3/8/8/8/r3K2r/8/8/4r3 w - - 0 1", "the side to move (White) is in check by 3 men, a game gives 2 at most"),
]
REJECTED_REASONS = "".join(f"illegal position: {reason}\n" for _, reason in REJECTED_SET_UPS)


def check_rejected_set_ups(test, lines):
    """Each rejected set-up draws one info string naming what is wrong, the same line on
    standard error, and leaves no position: the go behind it answers at once, without a
    search. A valid position is then searched again."""
    done = searches(lines)
    test.assertEqual(len(done), len(REJECTED_SET_UPS) + 1, lines)
    for search, (_, reason) in zip(done, REJECTED_SET_UPS):
        test.assertEqual(search, [f"info string illegal position: {reason}", "bestmove (none)"])
    check_answers_black(test, done[-1])


def check_whole_reports(lines_wanted):
    """Every report is the whole set: lines numbered 1 to N in turn, none of a greater
    depth than the line above it; after each report the lines a client keeps (the latest
    of each number) have distinct first moves."""
    def check(test, lines):
        for search in searches(lines):
            held, report = {}, []
            for m in map(PV.match, search):
                if not m:
                    continue
                number, depth, first = int(m.group(1)), int(m.group(2)), m.group(3).split()[0]
                test.assertEqual(number, len(report) + 1, search)
                if report:
                    test.assertLessEqual(depth, report[-1], search)
                report.append(depth)
                held[number] = first
                if number == lines_wanted:
                    test.assertEqual(len(set(held.values())), lines_wanted, (held, search))
                    report = []
            test.assertEqual(report, [], search)   # no report left unfinished
            test.assertEqual(len(held), lines_wanted, search)
    return check


PV_COUNTERS = re.compile(r" time (\d+) nodes \d+( nps (\d+))? hashfull (\d+)(?: tbhits \d+)? pv ")
HASHFULL = re.compile(r"^info hashfull (\d+)$")
FILL = re.compile(r" hashfull (\d+)")


def check_rate_and_fill_on_pv_lines(test, lines):
    """Every pv line shows its rate when its time is above 0 (and none at 0) and the
    table's fill after its nodes; the separate totals and hashfull lines are still sent."""
    for search in searches(lines):
        pv_lines = [line for line in search if PV.match(line)]
        test.assertTrue(pv_lines, search)
        for line in pv_lines:
            m = PV_COUNTERS.search(line)
            test.assertTrue(m, line)
            time_ms, nps, fill = int(m.group(1)), m.group(3), int(m.group(4))
            test.assertEqual(nps is not None, time_ms > 0, line)
            if nps is not None:
                test.assertGreater(int(nps), 0, line)
            test.assertLessEqual(fill, 1000, line)
        test.assertTrue(any(TOTALS.match(line) for line in search), search)
        test.assertTrue(any(HASHFULL.match(line) for line in search), search)
    timed = [line for line in lines if PV.match(line) and int(PV_COUNTERS.search(line).group(1)) > 0]
    test.assertTrue(timed, lines)


def check_fill_per_mille(test, lines):
    """Every fill shown, on its own line or on a pv line, is 0 to 1000 and never falls
    within a search."""
    for search in searches(lines):
        test.assertTrue(any(HASHFULL.match(line) for line in search), search)
        fills = [int(m.group(1)) for m in (FILL.search(line) for line in search) if m]
        test.assertTrue(all(0 <= fill <= 1000 for fill in fills), fills)
        test.assertEqual(fills, sorted(fills), fills)


def check_bestmoves(*expected):
    """The searches answer exactly these moves, in order."""
    def check(test, lines):
        test.assertEqual([bestmove(search) for search in searches(lines)], list(expected), lines)
    return check


WIN, DRAW, LOSS = (1000, 0, 0), (0, 1000, 0), (0, 0, 1000)


def check_wdl(*expected, every=False):
    """UCI_ShowWDL on: every line with a score carries "wdl W D L" right after the score
    and its bound, three per mille rates summing to 1000; a mate score is a sure win or
    loss; the model's rates favour the side a score favours, and among the lines of one
    root its win rate never falls and its loss rate never rises with the score. For each
    search in turn, expected is None or the exact outcome (WIN, DRAW, LOSS) of its last
    line with a score, with every=True of all of them."""
    def check(test, lines):
        done = searches(lines)
        test.assertEqual(len(done), len(expected), lines)
        for search, outcome in zip(done, expected):
            scored = [line for line in search if " score " in line]
            test.assertTrue(scored, search)
            rated = []
            for line in scored:
                m = SCORE_WDL.search(line + " ")
                test.assertTrue(m, line)
                kind, value, wdl = m.group(1), int(m.group(2)), tuple(int(x) for x in m.groups()[2:])
                test.assertEqual(sum(wdl), 1000, line)
                if outcome is not None and (every or line == scored[-1]):
                    test.assertEqual(wdl, outcome, line)
                if kind == "mate":
                    test.assertEqual(wdl, WIN if value > 0 else LOSS, line)
                else:
                    win, _, loss = wdl
                    if value >= 50:
                        test.assertGreater(win, loss, line)
                    elif value <= -50:
                        test.assertGreater(loss, win, line)
                    elif value == 0:
                        test.assertEqual(win, loss, line)
                    rated.append((value, wdl))
            for value, (win, _, loss) in rated:
                for other, (other_win, _, other_loss) in rated:
                    if value < other:
                        test.assertLessEqual(win, other_win, rated)
                        test.assertGreaterEqual(loss, other_loss, rated)
    return check


def check_book_file_with_tab(test, lines):
    # The book file named is the one sent, its tab kept (no such file here: the reason
    # is the system's); the tab-separated position and go were read as usual.
    told = [line for line in lines if line.startswith("info string book file ")]
    test.assertEqual(len(told), 1, lines)
    test.assertTrue(told[0].startswith("info string book file a\tb.bin: "), told)
    check_answers_black(test, lines)


def check_no_wdl(test, lines):
    test.assertTrue(any(" score " in line for line in lines), lines)
    test.assertFalse([line for line in lines if " wdl" in line])


WDL_ON = (("Threads", "1"), ("UCI_ShowWDL", "true"))
WDL_TABLES = (("Threads", "1"), ("SyzygyPath", TABLES), ("UCI_ShowWDL", "true"))
UP_A_ROOK = "position fen 6k1/5pp1/7p/8/8/8/5PPP/3R2K1 w - - 0 1"
DOWN_A_ROOK = "position fen 3r2k1/5ppp/8/8/8/7P/5PP1/6K1 w - - 0 1"
MATED_IN_ONE = "position fen k7/8/1K6/8/8/8/8/7R b - - 0 1"          # Kb8 Rh8#
TB_WIN = "position fen 8/8/8/4k3/8/8/8/KQ6 w - - 0 1"
TB_LOSS = "position fen 8/8/8/4k3/8/8/8/KQ6 b - - 0 1"
TB_DRAW = "position fen 8/8/8/8/8/1k6/p7/K7 b - - 0 1"               # the rook's pawn, the king in its corner
WDL_SEARCHES = [MIDDLEGAME, go_depth(8), Read(), UP_A_ROOK, go_depth(8), Read(), DOWN_A_ROOK, go_depth(8), Read()]

CHESS960 = (("Threads", "1"), ("UCI_Chess960", "true"))
BARE_ROOKS = "position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"
KING_STAYS = "position fen 1r4kr/pppppppp/8/8/8/8/PPPPPPPP/1R4KR w HBhb - 0 1"   # Shredder-FEN
MIXED_FIELD = "position fen 1r3k1r/8/8/8/8/8/8/1R3KR1 b {} - 0 1"   # K: the g1 rook, b: the b8 rook


def searches_of(go, positions=VARIED):
    steps = []
    for position in positions:
        steps += [position, go, Read()]
    return steps


CASES = [
    Case("checkmate and stalemate show the result and answer (none)",
         [CHECKMATE_FEN, "go depth 3", Read(), MATED_AFTER_MOVES, "go wtime 1000 btime 1000", Read(),
          STALEMATE_AFTER_MOVE, "go depth 2", Read()], check_game_over("mate 0", "mate 0", "cp 0")),
    Case("go nodes ends near the limit, one thread",
         ["position startpos", "go nodes 20000", Read(), MIDDLEGAME, "go nodes 20000", Read()],
         check_nodes_near(20000)),
    Case("go nodes ends near the limit, four threads",
         ["position startpos", "go nodes 20000", Read(), MIDDLEGAME, "go nodes 20000", Read()],
         check_nodes_near(20000), options=(("Threads", "4"),)),
    Case("go nodes 0 and below search depth 1",
         ["position startpos", "go nodes 0", Read(), "go nodes -5", Read()], check_depth_one_legal),
    Case("go nodes without its number is ignored",
         ["position startpos", "go nodes", Read("info depth 2"), NoLine("bestmove", 0.5), "stop", Read()],
         check_moves_from(None)),
    Case("searchmoves restricts the root",
         ["position startpos", go_depth(5) + " searchmoves a2a3 h2h4", Read()], check_moves_from({"a2a3", "h2h4"})),
    Case("searchmoves skips illegal and malformed moves",
         ["position startpos", "go depth 3 searchmoves e2e5 g1f3 e9e9 xyz", Read()], check_moves_from({"g1f3"})),
    Case("searchmoves with MultiPV shows at most the listed moves",
         ["position startpos", go_depth(5) + " searchmoves a2a3 h2h4", Read()],
         check_moves_from({"a2a3", "h2h4"}, max_lines=2), options=(("Threads", "1"), ("MultiPV", "3"))),
    Case("searchmoves with no legal move searches every move",
         ["position startpos", "go depth 3 searchmoves e9e9", Read(), "go depth 3 searchmoves", Read(),
          "go searchmoves", NoLine("bestmove", 0.5), "stop", Read()], check_moves_from(None)),
    Case("a bare go searches until stop",
         ["position startpos", "go", Read("info depth 2"), NoLine("bestmove", 1.0), "stop", Read()],
         check_moves_from(None)),
    Case("CR LF and trailing blanks end a line",
         [Raw(b"isready\r\n"), Read("readyok"), Raw(b"position startpos moves e2e4\r\n"), Raw(b"go depth 1\r\n"),
          Read(), Raw(b"isready \t\r\n"), Read("readyok")],
         lambda test, lines: check_answers_black(test, [line for line in lines if line.startswith("bestmove")])),
    Case("a negative own clock is an empty clock",
         ["position startpos", "go wtime -50 btime 60000", Read(),
          "position startpos moves e2e4", "go wtime 60000 btime -1000 winc 100 binc 100", Read()],
         check_depth_one_legal),
    Case("answers and counts agree with the lines shown, four threads",
         ["position startpos", "go depth 8", Read(), MIDDLEGAME, "go movetime 300", Read(),
          "position startpos moves e2e4 c7c5", "go wtime 2000 btime 2000", Read()],
         check_consistent_reports, options=(("Threads", "4"),)),
    Case("answers and counts agree with the lines shown, MultiPV 3",
         ["position startpos", go_depth(7), Read(), MIDDLEGAME, "go movetime 300", Read()],
         check_consistent_reports, options=(("Threads", "2"), ("MultiPV", "3"))),
    Case("a line too long to take is reported and dropped whole",
         ["position startpos moves e2e4 " + " " * 70000 + "e7e5", Read("info string"), "go depth 1", Read(),
          "position startpos moves e2e4" + " " * 65000 + "e7e5", "go depth 1", Read()],
         check_long_lines),
    Case("position and setoption sent during a search run after its bestmove",
         ["position startpos", "go infinite", Read("info depth 2"), "position startpos moves e2e4",
          "setoption name MultiPV value 2", "go depth 1", NoLine("bestmove", 0.5), "stop", Read(),
          "go depth 3", Read()], check_deferred_commands),
    Case("commands sent while a finished infinite search waits for stop run after it",
         [MATE_IN_ONE, "go infinite", Read("info depth 63 seldepth"), NoLine("bestmove", 0.3),
          "position startpos moves e2e4", "ucinewgame", "setoption name MultiPV value 2", "stop", Read(),
          "go depth 3", Read()], check_deferred_commands),
    # Four threads (two on a two-processor machine): the workers also stop at the limit.
    Case("a depth limit holds for every thread",
         searches_of(go_depth(6)), check_one_set_of_lines(1, limited_depth(6)), options=(("Threads", "4"),)),
    Case("a depth limit holds for every thread, MultiPV 3",
         searches_of(go_depth(6)), check_one_set_of_lines(3, limited_depth(6)),
         options=(("Threads", "4"), ("MultiPV", "3"))),
    Case("a search cut short answers with one set of lines, MultiPV 3",
         searches_of("go movetime 200") + searches_of("go nodes 150000", VARIED[:2]), check_one_set_of_lines(3),
         options=(("Threads", "4"), ("MultiPV", "3"))),
    Case("one set of lines with one thread, MultiPV 3",
         searches_of(go_depth(6), VARIED[:3]) + searches_of("go movetime 200", VARIED[:3]),
         check_one_set_of_lines(3, None), options=(("Threads", "1"), ("MultiPV", "3"))),
    Case("under MultiPV every report is the whole set, one ranking of distinct moves",
         searches_of("go movetime 400"), check_whole_reports(3), options=(("Threads", "2"), ("MultiPV", "3"))),
    Case("every pv line carries its rate and the table's fill",
         [MIDDLEGAME, "go movetime 1200", Read()],
         check_rate_and_fill_on_pv_lines),
    # A small table that four threads fill: refreshing one entry at once, threads may each
    # count it, and the fill still never passes 1000.
    Case("hashfull never passes 1000 per mille",
         [MIDDLEGAME, "go movetime 2500", Read()], check_fill_per_mille,
         options=(("Threads", "4"), ("Hash", "4"))),
    # A move after both castlings tells that each was taken and where its men went.
    Case("Chess960: a game castles both ways as the king taking its rook",
         [BARE_ROOKS + " moves e1h1 e8a8", "go depth 1 searchmoves f1f2", Read(),
          BARE_ROOKS + " moves e1h1 e8a8 f1f2", "go depth 1 searchmoves d8d7", Read(),
          BARE_ROOKS, "go depth 1 searchmoves e1a1", Read(),
          "position startpos moves g1f3 g8f6 g2g3 g7g6 f1g2 f8g7", "go depth 1 searchmoves e1h1", Read()],
         check_bestmoves("f1f2", "d8d7", "e1a1", "e1h1"), options=CHESS960),
    Case("without Chess960 castling stays the king's two-square step",
         [BARE_ROOKS + " moves e1g1 e8c8", "go depth 1 searchmoves f1f2", Read(),
          BARE_ROOKS, "go depth 1 searchmoves e1h1 e1g1", Read()],
         check_bestmoves("f1f2", "e1g1")),
    # The king stays on g1 (short); Black's king crosses f8..c8 (long).
    Case("Chess960: a Shredder-FEN field, with and without the option",
         [KING_STAYS, "go depth 1 searchmoves g1h1", Read(),
          KING_STAYS + " moves g1h1", "go depth 1 searchmoves g8b8", Read(),
          KING_STAYS + " moves g1h1 g8b8", "go depth 1 searchmoves a2a3", Read()],
         check_bestmoves("g1h1", "g8b8", "a2a3")),
    Case("Chess960: an X-FEN letter for an inner rook, a letter naming no rook",
         ["position fen rr2k2r/8/8/8/8/8/8/RR2K2R w KBkb - 0 1", "go depth 1 searchmoves e1b1", Read(),
          "position fen rr2k2r/8/8/8/8/8/8/RR2K2R w KBkb - 0 1 moves e1b1", "go depth 1 searchmoves e8h8", Read(),
          "position fen 4k3/8/8/8/8/8/8/4K2R w G - 0 1", "go depth 1 searchmoves e1h1 e1f1", Read(),
          "position fen 4k3/8/8/8/8/8/8/R3K3 w C - 0 1 moves e1a1", "go depth 1 searchmoves e8d8 a1a2", Read()],
         check_bestmoves("e1b1", "e8h8", "e1f1", "a1a2"), options=CHESS960),
    # Without the option the file letter makes the board Chess960, and K beside it (before
    # or after) names the outermost rook: Black castles f8b8 (king c8, rook d8), White
    # f1g1 (king g1, rook f1), and each rook then moves from where castling put it.
    Case("Chess960: K Q k q beside a file letter name the outermost rook",
         [MIXED_FIELD.format("Kb"), "go depth 1 searchmoves f8b8", Read(),
          MIXED_FIELD.format("Kb") + " moves f8b8", "go depth 1 searchmoves f1g1", Read(),
          MIXED_FIELD.format("bK") + " moves f8b8", "go depth 1 searchmoves f1g1", Read(),
          MIXED_FIELD.format("Kb") + " moves f8b8 f1g1", "go depth 1 searchmoves d8d1", Read(),
          MIXED_FIELD.format("Kb") + " moves f8b8 f1g1 d8d1", "go depth 1 searchmoves f1d1", Read()],
         check_bestmoves("f8b8", "f1g1", "f1g1", "d8d1", "f1d1")),
    # The option set after the position: a go without a new position writes the board's
    # castling in the mode now set, unless its rights allow only Chess960.
    Case("Chess960: the option turned on and off after the position",
         ["position fen 4k3/8/8/8/8/8/8/4K2R w K - 0 1", "setoption name UCI_Chess960 value true",
          "go depth 2 searchmoves e1h1", Read(), "setoption name UCI_Chess960 value false",
          "go depth 2 searchmoves e1g1", Read(),
          "setoption name UCI_Chess960 value true", "position fen 4k3/8/8/8/8/8/8/1K5R w K - 0 1",
          "setoption name UCI_Chess960 value false", "go depth 2 searchmoves b1h1", Read()],
         check_bestmoves("e1h1", "e1g1", "b1h1")),
    # Once the rook has left, the king's step onto its square is a king move, not castling
    # (a game of fastchess ended on it: the move was refused and the engine played White's).
    Case("Chess960: the king steps onto the square its rook has left",
         ["position fen rnkrbnqb/pppppppp/8/8/8/8/PPPPPPPP/RNKRBNQB w DAda - 0 1 moves d2d4 e7e6 d1d3 e6e5 c1d1",
          "go depth 1 searchmoves b8c6", Read()],
         check_bestmoves("b8c6"), options=CHESS960),
    Case("UCI_ShowWDL: the model's rates with every score, their sign the score's",
         WDL_SEARCHES + ["position startpos", "go movetime 200", Read()],
         check_wdl(None, None, None, None), options=WDL_ON),
    Case("UCI_ShowWDL: every MultiPV line carries its rates, in the lines' order",
         WDL_SEARCHES + ["position startpos", "go movetime 200", Read()],
         check_wdl(None, None, None, None), options=WDL_ON + (("MultiPV", "4"),)),
    Case("UCI_ShowWDL: a mate is a sure win or loss, and so is a game over",
         [MATE_IN_ONE, "go depth 4", Read(), MATED_IN_ONE, "go depth 4", Read(), CHECKMATE_FEN, "go depth 3",
          Read(), STALEMATE_AFTER_MOVE, "go depth 2", Read()],
         check_wdl(WIN, LOSS, LOSS, DRAW), options=WDL_ON),
    Case("UCI_ShowWDL: a root in the tables shows their exact outcome",
         [TB_WIN, "go depth 10", Read(), TB_LOSS, "go depth 10", Read(), TB_DRAW, "go depth 10", Read()],
         check_wdl(WIN, LOSS, DRAW, every=True), options=WDL_TABLES, needs_tablebases=True),
    Case("UCI_ShowWDL off: no line carries rates",
         WDL_SEARCHES + [MATE_IN_ONE, "go depth 4", Read(), CHECKMATE_FEN, "go depth 3", Read()],
         check_no_wdl, options=(("Threads", "1"), ("MultiPV", "2"))),
    Case("UCI_ShowWDL off: no line carries rates, with tables",
         [TB_WIN, "go depth 10", Read(), TB_DRAW, "go depth 10", Read(), "setoption name UCI_ShowWDL value true",
          "setoption name UCI_ShowWDL value false", MIDDLEGAME, go_depth(6), Read()],
         check_no_wdl, options=(("Threads", "1"), ("SyzygyPath", TABLES)), needs_tablebases=True),
    Case("setoption: an unknown name and a number beyond the range are told",
         ["setoption name SyzygyPat value x", "setoption name UCI_Elo value 600", "setoption name UCI_Elo value abc",
          "setoption name MultiPV value 0", "uci", Read("uciok")],
         lambda test, lines: test.assertEqual(
             [line for line in lines if line.startswith("info ") or "UCI_Elo" in line or "MultiPV" in line],
             ['info string setoption: no option named "SyzygyPat"',
              'info string setoption: "600" is out of range for UCI_Elo (min 800 max 2200); using 800',
              'info string setoption: "abc" is not an integer value for UCI_Elo; kept 800',
              'info string setoption: "0" is out of range for MultiPV (min 1 max 10); using 1',
              "option name MultiPV type spin default 1 min 1 max 10",
              "option name UCI_Elo type spin default 800 min 800 max 2200"])),
    Case("a tab inside a setoption value is kept",
         ["setoption\tname\tBookFile\tvalue\ta\tb.bin", "setoption name\tOwnBook value\ttrue",
          "position\tstartpos\tmoves\te2e4", "go\tdepth\t1", Read()], check_book_file_with_tab),
    Case("a rejected set-up names what is wrong with it",
         ["position startpos moves e2e4"]
         + [step for fen, _ in REJECTED_SET_UPS for step in (f"position fen {fen}", "go depth 3", Read())]
         + ["position startpos moves e2e4", "go depth 1", Read()],
         check_rejected_set_ups, stderr=REJECTED_REASONS),
    Case("a partial line does not hold up the search",
         ["position startpos", "go movetime 300", Pause(0.05), Raw(b"isr"), Read(), Raw(b"eady\n"),
          Read("readyok")], check_moves_from(None)),
]


class ClientProtocol(unittest.TestCase):
    def run_case(self, case):
        with Engine() as engine:
            engine.skip_banner()
            for name, value in case.options:
                engine.send(f"setoption name {name} value {value}")
            engine.sync()
            lines = []
            for step in case.steps:
                if isinstance(step, str):
                    engine.send(step)
                elif isinstance(step, Raw):
                    engine.send_raw(step.data)
                elif isinstance(step, Pause):
                    time.sleep(step.seconds)
                elif isinstance(step, Read):
                    lines += engine.read_until(step.prefix, timeout=step.within)
                elif isinstance(step, NoLine):
                    lines += engine.expect_silence_of(lambda line, p=step.prefix: line.startswith(p), step.seconds)
            if case.check is not None:
                case.check(self, lines)
            engine.send("quit")
            self.assertEqual(engine.wait_exit(), 0)
            self.assertEqual(engine.stderr_text(), case.stderr)

    def test_cases(self):
        for case in CASES:
            with self.subTest(case.name):
                if case.needs_tablebases and not tablebases():
                    self.skipTest(NO_TABLEBASES)
                self.run_case(case)






@unittest.skipIf(windows() or os.environ.get("VESKAR_ENGINE_WRAPPER") or not os.path.isdir("/proc/self/task"),
                 "counts the threads of a native Linux process")
class ThreadCount(unittest.TestCase):
    def test_the_default_count_follows_the_processors_allowed(self):
        # As under "taskset -c 0": one allowed processor, one search thread.
        cpu = min(os.sched_getaffinity(0))
        with Engine(preexec_fn=lambda: os.sched_setaffinity(0, {cpu})) as engine:
            engine.skip_banner()
            base = thread_count(engine)
            engine.sync()
            self.assertEqual(settled_thread_count(engine, base), base)
            engine.send("position startpos")
            engine.send("go movetime 100")
            engine.read_until("bestmove", timeout=ANSWER)
            self.assertEqual(thread_count(engine), base)
            engine.send("quit")
            self.assertEqual(engine.wait_exit(), 0)

    def test_a_raised_count_takes_effect_for_the_next_search(self):
        allowed = len(os.sched_getaffinity(0))
        if allowed < 2:
            self.skipTest("needs two processors")
        with Engine() as engine:
            engine.skip_banner()
            base = thread_count(engine)
            engine.send("setoption name Threads value 1")
            engine.send("position startpos")
            engine.send("go depth 3")
            engine.read_until("bestmove", timeout=ANSWER)
            self.assertEqual(thread_count(engine), base)
            engine.send("setoption name Threads value 2")
            engine.sync()
            self.assertEqual(settled_thread_count(engine, base + 1), base + 1)
            engine.send("go depth 6")
            lines = engine.read_until("bestmove", timeout=ANSWER)
            self.assertTrue(BESTMOVE.match(lines[-1]), lines[-1])
            engine.send("quit")
            self.assertEqual(engine.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
