#!/usr/bin/env python3
"""Tablebase oracle check: the engine's move and score at roots the Syzygy tables hold,
compared with an independent reader of the same tables (python-chess).

Random legal positions of three and four men are made from a seed, with either side to
move; some have a halfmove clock of 60 to 99, so that wins the clock cuts short and
losses it saves turn up, and some have an en passant square with a legal en passant
capture. For each one the engine is started on the position with SyzygyPath set and one
thread, and its bestmove and the score of its last report are read.

The oracle classifies every legal move by the position it leads to: a capture or pawn
move restarts the clock, so the child's WDL decides; any other move keeps the clock
running, and the child's DTZ with the clock decides whether the win comes in time
(|dtz| + clock <= 100) or the fifty-move rule draws it. A DTZ value may be one ply short
of the real distance (the tables round some values); where that ply decides, both
outcomes are allowed. The root's outcome is the best over its moves. The engine agrees
when its move keeps the root's outcome and the sign of its score matches it: a win above
zero, a draw exactly zero, a loss below zero (a mate score counts by its sign).

The summary lists the positions, the agreements and each disagreement (FEN, move, score,
the oracle's verdict). Exit status: 0 when all agree, 1 on any disagreement or fault of
the engine (an illegal move, a crash, output on standard error), 2 when the check cannot
run (bad options, no python-chess, no tables).

python-chess is found through PYTHONPATH or --python-chess DIR.

Usage: scripts/tablebase_oracle.py --syzygy DIR [--positions N] [--seed N]
                                   [--depth N | --nodes N] [--engine PATH]
                                   [--python-chess DIR] [--hash MB] [--verbose]
"""

import argparse
import os
import random
import sys

from uci_driver import Engine, EngineError, engine_path

WIN, DRAW, LOSS = 1, 0, -1
OUTCOME_NAMES = {WIN: "win", DRAW: "draw", LOSS: "loss"}

# The fifty-move rule: a position with this halfmove clock (and no mate) is drawn.
CLOCK_LIMIT = 100
HIGH_CLOCK = (60, 99)

# Shares of the generated positions.
EN_PASSANT_SHARE = 0.12
HIGH_CLOCK_SHARE = 0.35
THREE_MAN_SHARE = 0.25
# Of the high clocks, the share set close to the limit the root's DTZ gives, and the
# offsets from that limit (a win in time, just in time, and one or two plies too slow).
NEAR_LIMIT_SHARE = 0.6
NEAR_LIMIT_OFFSETS = (-1, 0, 1, 2)
PIECE_TYPES = "QRBNP"

SEARCH_TIMEOUT = 120.0


def load_chess(folder):
    """Import python-chess (from `folder` when given) or end with status 2."""
    if folder:
        sys.path.insert(0, os.path.abspath(folder))
    try:
        import chess
        import chess.syzygy
    except ImportError:
        print("tablebase_oracle: python-chess not found (set PYTHONPATH or give --python-chess DIR)",
              file=sys.stderr)
        sys.exit(2)
    return chess


# ---- positions ----

def place(chess, board, rng, piece):
    """Put `piece` on a random empty square where it may stand (no pawn on an end rank)."""
    while True:
        square = rng.randrange(64)
        if board.piece_at(square) is not None:
            continue
        if piece.piece_type == chess.PAWN and chess.square_rank(square) in (0, 7):
            continue
        board.set_piece_at(square, piece)
        return


def random_material(chess, rng):
    """The pieces besides the kings: one or two, either colour."""
    count = 1 if rng.random() < THREE_MAN_SHARE else 2
    pieces = []
    for _ in range(count):
        symbol = rng.choice(PIECE_TYPES)
        pieces.append(chess.Piece.from_symbol(symbol if rng.random() < 0.5 else symbol.lower()))
    return pieces


def ordinary_position(chess, rng, turn, clock):
    while True:
        board = chess.Board(None)
        board.turn = turn
        place(chess, board, rng, chess.Piece(chess.KING, chess.WHITE))
        place(chess, board, rng, chess.Piece(chess.KING, chess.BLACK))
        for piece in random_material(chess, rng):
            place(chess, board, rng, piece)
        board.halfmove_clock = clock
        board.fullmove_number = 1 + clock // 2
        if board.is_valid() and any(board.legal_moves):
            return board


def en_passant_position(chess, rng, turn):
    """Kings and two pawns, the side not to move having just pushed a pawn two squares
    beside a pawn of the side to move that may take it en passant."""
    mover = turn
    pusher = not turn
    pushed_rank = 4 if mover == chess.WHITE else 3      # rank index of the pushed pawn
    behind_rank = 5 if mover == chess.WHITE else 2      # the en passant square's rank
    start_rank = 6 if mover == chess.WHITE else 1       # where the pushed pawn came from
    while True:
        board = chess.Board(None)
        board.turn = turn
        file = rng.randrange(8)
        side = rng.choice([f for f in (file - 1, file + 1) if 0 <= f < 8])
        board.set_piece_at(chess.square(file, pushed_rank), chess.Piece(chess.PAWN, pusher))
        board.set_piece_at(chess.square(side, pushed_rank), chess.Piece(chess.PAWN, mover))
        place(chess, board, rng, chess.Piece(chess.KING, chess.WHITE))
        place(chess, board, rng, chess.Piece(chess.KING, chess.BLACK))
        if board.piece_at(chess.square(file, behind_rank)) or board.piece_at(chess.square(file, start_rank)):
            continue
        board.ep_square = chess.square(file, behind_rank)
        board.halfmove_clock = 0
        if board.is_valid() and board.has_legal_en_passant():
            return board


def clock_near_limit(tablebase, board, rng):
    """A halfmove clock in the high range that puts the fifty-move limit within a ply or
    two of the root's DTZ (so the clock decides the outcome), or None when none fits."""
    dtz = abs(tablebase.probe_dtz(board))
    if dtz == 0:
        return None
    clock = CLOCK_LIMIT - dtz + rng.choice(NEAR_LIMIT_OFFSETS)
    return clock if HIGH_CLOCK[0] <= clock <= HIGH_CLOCK[1] else None


def generate_positions(chess, tablebase, count, seed):
    rng = random.Random(seed)
    boards = []
    for index in range(count):
        turn = chess.WHITE if index % 2 == 0 else chess.BLACK
        if rng.random() < EN_PASSANT_SHARE:
            boards.append(en_passant_position(chess, rng, turn))
            continue
        high = rng.random() < HIGH_CLOCK_SHARE
        board = ordinary_position(chess, rng, turn, rng.randint(*HIGH_CLOCK) if high else 0)
        if high and rng.random() < NEAR_LIMIT_SHARE:
            clock = clock_near_limit(tablebase, board, rng)
            if clock is not None:
                board.halfmove_clock = clock
        boards.append(board)
    return boards


# ---- the oracle ----

def outcome_of_child(tablebase, child):
    """The outcomes, for the side that moved into `child`, that the tables allow: one
    value, or two where a rounded DTZ leaves the fifty-move rule's verdict open."""
    if child.is_checkmate():
        return {WIN}
    if child.is_stalemate() or child.halfmove_clock >= CLOCK_LIMIT:
        return {DRAW}
    wdl = tablebase.probe_wdl(child)
    if wdl in (-1, 0, 1):
        return {DRAW}
    if child.halfmove_clock == 0:
        return {LOSS if wdl > 0 else WIN}
    mover_result = LOSS if wdl > 0 else WIN
    distance = abs(tablebase.probe_dtz(child)) + child.halfmove_clock
    if distance < CLOCK_LIMIT:
        return {mover_result}
    if distance == CLOCK_LIMIT:
        return {mover_result, DRAW}    # the real distance may be one ply longer
    return {DRAW}


def root_verdict(tablebase, board):
    """The classification python-chess documents, with the clock: win, cursed win (the
    tables' own or a win the clock cuts short), draw, blessed loss, loss."""
    wdl = tablebase.probe_wdl(board)
    if wdl == 0:
        return "draw"
    if wdl in (-1, 1):
        return "cursed win" if wdl > 0 else "blessed loss"
    dtz = tablebase.probe_dtz(board)
    in_time = abs(dtz) + board.halfmove_clock <= CLOCK_LIMIT
    if wdl > 0:
        return "win" if in_time else "cursed win"
    return "loss" if in_time else "blessed loss"


def judge(tablebase, board):
    """Every legal move's allowed outcomes, and the root's best outcome (lowest and
    highest the tables allow)."""
    moves = {}
    for move in board.legal_moves:
        board.push(move)
        try:
            moves[move.uci()] = outcome_of_child(tablebase, board)
        finally:
            board.pop()
    best_low = max(min(outcomes) for outcomes in moves.values())
    best_high = max(max(outcomes) for outcomes in moves.values())
    return moves, best_low, best_high


# ---- the engine ----

def parse_score(line):
    """(kind, value) of an info line's score, or None."""
    words = line.split()
    if "score" not in words:
        return None
    at = words.index("score")
    try:
        return words[at + 1], int(words[at + 2])
    except (IndexError, ValueError):
        return None


def score_sign(score):
    value = score[1]
    return (value > 0) - (value < 0)


def score_text(score):
    return "none" if score is None else "%s %d" % score


class Searcher:
    def __init__(self, program, syzygy, hash_mb, limit):
        self.engine = Engine(program=program, timeout=30)
        self.limit = limit
        self.engine.send("uci")
        self.engine.read_until(lambda line: line == "uciok")
        self.engine.send("setoption name Threads value 1")
        self.engine.send("setoption name Hash value %d" % hash_mb)
        self.engine.send("setoption name SyzygyPath value %s" % syzygy)
        self.load_report = [line for line in self.engine.sync() if line.startswith("info string")]

    def search(self, fen):
        """The bestmove and the last reported score of a search of `fen`."""
        self.engine.transcript.clear()
        self.engine.send("ucinewgame")
        self.engine.send("position fen %s" % fen)
        self.engine.sync()
        self.engine.send(self.limit)
        lines = self.engine.read_until(lambda line: line.startswith("bestmove"), SEARCH_TIMEOUT)
        score = None
        for line in lines:
            if line.startswith("info"):
                score = parse_score(line) or score
        words = lines[-1].split()
        return (words[1] if len(words) > 1 else ""), score

    def finish(self):
        """Quit; return the faults seen (exit status, standard error)."""
        faults = []
        try:
            self.engine.send("quit")
            status = self.engine.wait_exit()
        except (EngineError, BrokenPipeError) as error:
            self.engine.kill()
            return ["engine did not quit: %s" % str(error).split("\n")[0]]
        if status != 0:
            faults.append("engine exit status %d" % status)
        errors = self.engine.stderr_text()
        if errors:
            faults.append("engine standard error: %r" % errors[:500])
        return faults


# ---- the check ----

def check_position(tablebase, searcher, board):
    """None when the engine agrees, else a text describing the disagreement."""
    fen = board.fen(en_passant="fen")
    moves, best_low, best_high = judge(tablebase, board)
    verdict = root_verdict(tablebase, board)
    move, score = searcher.search(fen)
    wanted = OUTCOME_NAMES[best_low] if best_low == best_high else \
        "%s or %s" % (OUTCOME_NAMES[best_low], OUTCOME_NAMES[best_high])
    problems = []
    if move not in moves:
        problems.append("move is not legal")
    elif max(moves[move]) < best_low:
        problems.append("move gives %s" % "/".join(OUTCOME_NAMES[o] for o in sorted(moves[move])))
    if score is None:
        problems.append("no score reported")
    elif not best_low <= score_sign(score) <= best_high:
        problems.append("score sign does not fit")
    if not problems:
        return None, best_low != best_high
    return ("%s\n    move %s, score %s; oracle: %s (%s, clock %d); %s" % (
        fen, move or "(none)", score_text(score), wanted, verdict, board.halfmove_clock,
        "; ".join(problems)), best_low != best_high)


def main():
    parser = argparse.ArgumentParser(description=" ".join(__doc__.split("\n\n")[0].split()))
    parser.add_argument("--syzygy", required=True, metavar="DIR",
                        help="folder of the Syzygy tables (given to the engine and read by the oracle)")
    parser.add_argument("--positions", type=int, default=100, help="number of random positions")
    parser.add_argument("--seed", type=int, default=1)
    limit = parser.add_mutually_exclusive_group()
    limit.add_argument("--depth", type=int, help="search each position with go depth N (default 8)")
    limit.add_argument("--nodes", type=int, help="search each position with go nodes N")
    parser.add_argument("--engine", help="the engine program (default: $VESKAR_ENGINE or build/veskar-linux)")
    parser.add_argument("--python-chess", metavar="DIR", help="folder holding the chess package")
    parser.add_argument("--hash", type=int, default=16, help="Hash option of the engine, MB")
    parser.add_argument("--verbose", action="store_true", help="print every position as it is checked")
    args = parser.parse_args()
    if args.positions < 1:
        parser.error("--positions must be at least 1")
    if not os.path.isdir(args.syzygy):
        parser.error("--syzygy: %s is not a folder" % args.syzygy)

    chess = load_chess(args.python_chess)
    tablebase = chess.syzygy.open_tablebase(args.syzygy)
    program = args.engine or engine_path()
    if not os.access(program, os.X_OK):
        parser.error("engine %s is not an executable program" % program)
    go = "go nodes %d" % args.nodes if args.nodes else "go depth %d" % (args.depth or 8)

    boards = generate_positions(chess, tablebase, args.positions, args.seed)
    searcher = Searcher(program, args.syzygy, args.hash, go)
    print("engine: %s" % program)
    for line in searcher.load_report:
        print("engine: %s" % line)
    print("positions: %d (seed %d, %s)" % (len(boards), args.seed, go))

    verdicts = {}
    disagreements = []
    faults = []
    searched = 0
    open_cases = 0
    for number, board in enumerate(boards, 1):
        verdict = root_verdict(tablebase, board)
        verdicts[verdict] = verdicts.get(verdict, 0) + 1
        try:
            problem, is_open = check_position(tablebase, searcher, board)
        except EngineError as error:
            faults.append("%s: %s" % (board.fen(en_passant="fen"), str(error).split("\n")[0]))
            break
        searched += 1
        open_cases += is_open
        if problem:
            disagreements.append(problem)
        if args.verbose:
            print("%3d %-60s %-12s %s" % (number, board.fen(en_passant="fen"), verdict,
                                          "DISAGREES" if problem else "ok"))
    faults += searcher.finish()
    tablebase.close()

    en_passant = sum(1 for board in boards if board.ep_square is not None)
    high_clock = sum(1 for board in boards if board.halfmove_clock >= HIGH_CLOCK[0])
    print("kinds: %s" % ", ".join("%s %d" % (name, verdicts.get(name, 0)) for name in
                                  ("win", "cursed win", "draw", "blessed loss", "loss")))
    print("en passant square: %d; halfmove clock 60-99: %d; outcome left open by a rounded DTZ: %d"
          % (en_passant, high_clock, open_cases))
    print("searched: %d of %d" % (searched, len(boards)))
    print("agreements: %d" % (searched - len(disagreements)))
    print("disagreements: %d" % len(disagreements))
    for problem in disagreements:
        print("  " + problem)
    for fault in faults:
        print("fault: " + fault)
    return 1 if disagreements or faults else 0


if __name__ == "__main__":
    sys.exit(main())
