#!/usr/bin/env python3
"""The win/draw/loss model of "UCI_ShowWDL": plays the games, counts them, fits the model.

Three steps, each its own command:

  play   self-play games of the engine through fastchess (two copies of one program,
         one thread and 16 MB each, the openings of tests/data/openings.epd in order,
         each twice with colours swapped), the PGN in UCI notation with the engine's
         score after every move.
  count  reads such PGN files and writes the compact data the fit uses: for every
         position the engine searched, its material (pawn 1, knight and bishop 3, rook 5,
         queen 9, both sides, 0..78, in buckets of MATERIAL_STEP), its reported score
         from the side to move's view (centipawns, in buckets of SCORE_STEP, mate scores
         and scores beyond +-SCORE_CAP left out) and the game's result from the side to
         move's view. The games of every HOLDOUT_EVERY-th round (rounds 1, 6, 11, ..;
         the rounds take the openings in order, both games of a round the same one, and
         the file's 100 openings are a multiple of it) are the held-out set, counted
         apart: the fit never sees them nor their openings. One line a bucket: "set material score W D L".
  fit    fits the model to the "fit" rows of a counts file by maximum likelihood and
         prints the constants for src/driver/wdl.cpp and, on the held-out rows, the
         predicted against the observed rates per score bucket.

The model: with m = material / 58 and a score s in centipawns,
  win(s)  = 1 / (1 + exp(-(s - a) / b)),  a = A0 + A1 m + A2 m^2,  b = B0 + B1 m + B2 m^2
  loss(s) = win(-s), draw = 1 - win - loss.

Usage:
  scripts/wdl_fit.py play --fastchess PATH [--engine PATH] [--games 400] [--tc 5+0.05]
                          [--concurrency 4] --pgn FILE
  scripts/wdl_fit.py count PGN... [--out tests/data/wdl-counts.txt]
  scripts/wdl_fit.py fit [COUNTS]   (default tests/data/wdl-counts.txt)
Standard library only.
"""

import argparse
import math
import os
import re
import subprocess
import sys

SOURCE_DIR = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
DEFAULT_COUNTS = os.path.join(SOURCE_DIR, "tests", "data", "wdl-counts.txt")
MATERIAL_STEP = 4
SCORE_STEP = 20
SCORE_CAP = 1000
HOLDOUT_EVERY = 5
MATERIAL_NORM = 58.0
PIECE_VALUE = {"p": 1, "n": 3, "b": 3, "r": 5, "q": 9, "k": 0}

COMMENT = re.compile(r"^([+-]?)(M?)(\d+(?:\.\d+)?)/\d+")
ROUND = re.compile(r"(\d+)")


# ---- play ------------------------------------------------------------------------------

def play(args):
    engine = os.path.abspath(args.engine)
    openings = os.path.abspath(args.openings)
    pgn = os.path.abspath(args.pgn)
    command = [os.path.abspath(args.fastchess) if os.sep in args.fastchess else args.fastchess,
               "-engine", "name=veskar-a", f"cmd={engine}",
               "-engine", "name=veskar-b", f"cmd={engine}",
               "-each", f"tc={args.tc}", "option.Threads=1", "option.Hash=16",
               "-openings", f"file={openings}", "format=epd", "order=sequential",
               "-rounds", str(max(1, args.games // 2)), "-repeat",
               "-concurrency", str(args.concurrency),
               "-pgnout", f"file={pgn}", "notation=uci"]
    folder = os.path.dirname(pgn)
    log = subprocess.run(command, capture_output=True, text=True, cwd=folder).stdout
    with open(pgn + ".log", "w") as f:
        f.write(log)
    warnings = [line for line in log.splitlines() if line.startswith("Warning")]
    for line in warnings[:10]:
        print(line)
    print(f"{len(warnings)} warnings from fastchess; log in {pgn}.log")
    return 0 if not warnings else 1


# ---- count -----------------------------------------------------------------------------

def board_from_fen(fen):
    board = {}
    rows = fen.split()[0].split("/")
    for r, row in enumerate(rows):
        file = 0
        for ch in row:
            if ch.isdigit():
                file += int(ch)
            else:
                board[(file, 7 - r)] = ch
                file += 1
    return board, fen.split()[1] == "w"


def square(text):
    return (ord(text[0]) - ord("a"), int(text[1]) - 1)


def make_move(board, move):
    """Plays a UCI move on a square -> piece map (standard chess)."""
    source, target = square(move[0:2]), square(move[2:4])
    piece = board.pop(source)
    if piece in "Pp" and source[0] != target[0] and target not in board:
        board.pop((target[0], source[1]), None)          # en passant
    if piece in "Kk" and abs(target[0] - source[0]) == 2:
        rank = source[1]
        rook_from, rook_to = ((7, rank), (5, rank)) if target[0] > source[0] else ((0, rank), (3, rank))
        board[rook_to] = board.pop(rook_from)
    if len(move) == 5:
        piece = move[4].upper() if piece.isupper() else move[4].lower()
    board[target] = piece


def material(board):
    return sum(PIECE_VALUE[p.lower()] for p in board.values())


def score_of(comment):
    """Centipawns of a fastchess move comment, None for a mate score or none at all."""
    m = COMMENT.match(comment.strip())
    if not m or m.group(2) == "M":
        return None
    value = round(float(m.group(3)) * 100)
    return -value if m.group(1) == "-" else value


def games_of(text):
    for chunk in text.split("[Event ")[1:]:
        tags = dict(re.findall(r'\[(\w+) "([^"]*)"\]', chunk))
        body = chunk[chunk.rfind("]") + 1:]
        yield tags, body


def positions_of(tags, body):
    """(material, score) of every move with a score, from the mover's view, and the
    result from White's view (1, 0, -1)."""
    result = {"1-0": 1, "0-1": -1, "1/2-1/2": 0}.get(tags.get("Result"))
    if result is None:
        return None, []
    board, white = board_from_fen(tags.get("FEN", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"))
    out = []
    tokens = re.findall(r"\{[^}]*\}|\S+", body)
    last_material = None
    for token in tokens:
        if token.startswith("{"):
            if last_material is not None:
                score = score_of(token[1:-1])
                if score is not None:
                    out.append((last_material, score, white_moved))
            last_material = None
            continue
        if re.match(r"^[a-h][1-8][a-h][1-8][qrbn]?$", token):
            last_material = material(board)
            white_moved = white
            make_move(board, token)
            white = not white
    return result, out


def count(args):
    buckets = {}
    games = 0
    for path in args.pgn:
        with open(path) as f:
            text = f.read()
        for tags, body in games_of(text):
            result, positions = positions_of(tags, body)
            if result is None:
                continue
            games += 1
            m = ROUND.match(tags.get("Round", "1"))
            index = int(m.group(1)) - 1 if m else 0
            part = "test" if index % HOLDOUT_EVERY == 0 else "fit"
            for mat, score, white_moved in positions:
                if abs(score) > SCORE_CAP:
                    continue
                outcome = result if white_moved else -result
                key = (part, mat // MATERIAL_STEP * MATERIAL_STEP,
                       int(math.floor(score / SCORE_STEP + 0.5)) * SCORE_STEP)
                row = buckets.setdefault(key, [0, 0, 0])
                row[0 if outcome == 1 else 1 if outcome == 0 else 2] += 1
    with open(args.out, "w") as f:
        f.write(f"# {games} games; set material score wins draws losses (mover's view); "
                f"material step {MATERIAL_STEP}, score step {SCORE_STEP} cp, held out: the games of rounds 1, {1 + HOLDOUT_EVERY}, {1 + 2 * HOLDOUT_EVERY}, ..\n")
        for key in sorted(buckets):
            w, d, l = buckets[key]
            f.write(f"{key[0]} {key[1]} {key[2]} {w} {d} {l}\n")
    print(f"{games} games, {len(buckets)} buckets written to {args.out}")
    return 0


# ---- fit -------------------------------------------------------------------------------

def read_counts(path):
    rows = []
    with open(path) as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            part, mat, score, w, d, l = line.split()
            rows.append((part, int(mat) + MATERIAL_STEP / 2.0, int(score), int(w), int(d), int(l)))
    return rows


def sigmoid(x):
    if x < -60:
        return 0.0
    if x > 60:
        return 1.0
    return 1.0 / (1.0 + math.exp(-x))


def centre_spread(params, m):
    a0, a1, a2, b0, b1, b2 = params
    return a0 + (a1 + a2 * m) * m, b0 + (b1 + b2 * m) * m


def model(params, mat, score):
    a, b = centre_spread(params, mat / MATERIAL_NORM)
    win = sigmoid((score - a) / b)
    loss = sigmoid((-score - a) / b)
    return win, 1.0 - win - loss, loss


def neg_log_likelihood(params, rows):
    total = 0.0
    for _, mat, score, w, d, l in rows:
        a, b = centre_spread(params, mat / MATERIAL_NORM)
        if a <= 1.0 or b <= 1.0:
            return float("inf")
        pw, pd, pl = model(params, mat, score)
        total -= w * math.log(max(pw, 1e-12)) + d * math.log(max(pd, 1e-12)) + l * math.log(max(pl, 1e-12))
    return total


def nelder_mead(f, start, step, iterations=3000):
    n = len(start)
    simplex = [list(start)]
    for i in range(n):
        point = list(start)
        point[i] += step[i]
        simplex.append(point)
    values = [f(p) for p in simplex]
    for _ in range(iterations):
        order = sorted(range(n + 1), key=lambda i: values[i])
        simplex = [simplex[i] for i in order]
        values = [values[i] for i in order]
        if abs(values[-1] - values[0]) < 1e-9 * (1 + abs(values[0])):
            break
        centre = [sum(p[i] for p in simplex[:-1]) / n for i in range(n)]
        worst = simplex[-1]
        reflected = [c + (c - w) for c, w in zip(centre, worst)]
        fr = f(reflected)
        if fr < values[0]:
            expanded = [c + 2 * (c - w) for c, w in zip(centre, worst)]
            fe = f(expanded)
            simplex[-1], values[-1] = (expanded, fe) if fe < fr else (reflected, fr)
        elif fr < values[-2]:
            simplex[-1], values[-1] = reflected, fr
        else:
            contracted = [c + 0.5 * (w - c) for c, w in zip(centre, worst)]
            fc = f(contracted)
            if fc < values[-1]:
                simplex[-1], values[-1] = contracted, fc
            else:
                best = simplex[0]
                simplex = [best] + [[b + 0.5 * (p - b) for b, p in zip(best, point)] for point in simplex[1:]]
                values = [values[0]] + [f(p) for p in simplex[1:]]
    best = min(range(n + 1), key=lambda i: values[i])
    return simplex[best], values[best]


def report_table(params, rows, edges):
    print("| score (cp) | positions | predicted W / D / L (%) | observed W / D / L (%) |")
    print("|---|---|---|---|")
    for low, high in edges:
        n = 0
        predicted = [0.0, 0.0, 0.0]
        observed = [0, 0, 0]
        for _, mat, score, w, d, l in rows:
            if not (low <= score < high):
                continue
            k = w + d + l
            n += k
            p = model(params, mat, score)
            for i in range(3):
                predicted[i] += p[i] * k
            observed[0] += w
            observed[1] += d
            observed[2] += l
        if n == 0:
            continue
        pr = " / ".join(f"{100 * x / n:.1f}" for x in predicted)
        ob = " / ".join(f"{100 * x / n:.1f}" for x in observed)
        label = (f"{high - 1} and below" if low < -SCORE_CAP else f"{low} and above" if high > SCORE_CAP
                 else f"{low}..{high - 1}")
        print(f"| {label} | {n} | {pr} | {ob} |")


def fit(args):
    rows = read_counts(args.counts)
    train = [r for r in rows if r[0] == "fit"]
    test = [r for r in rows if r[0] == "test"]
    params, value = nelder_mead(lambda p: neg_log_likelihood(p, train), [150.0, 0.0, 0.0, 60.0, 0.0, 0.0],
                                [30.0, 30.0, 30.0, 20.0, 10.0, 10.0], 6000)
    params, value = nelder_mead(lambda p: neg_log_likelihood(p, train), params, [5.0, 5.0, 5.0, 3.0, 3.0, 3.0], 6000)
    positions = sum(r[3] + r[4] + r[5] for r in train)
    print(f"fit on {positions} positions: -log L = {value:.1f}")
    print("constants for src/driver/wdl.cpp (centipawns; m = material / 58):")
    print("  a = A0 + A1 m + A2 m^2: " + ", ".join(f"{x:.2f}" for x in params[:3]))
    print("  b = B0 + B1 m + B2 m^2: " + ", ".join(f"{x:.2f}" for x in params[3:]))
    test_positions = sum(r[3] + r[4] + r[5] for r in test)
    if test:
        print(f"\nheld-out positions: {test_positions}; -log L per position: fit "
              f"{value / positions:.4f}, held out {neg_log_likelihood(params, test) / test_positions:.4f}")
        # The same model without the material terms, for comparison on the same games.
        flat, _ = nelder_mead(lambda p: neg_log_likelihood([p[0], 0.0, 0.0, p[1], 0.0, 0.0], train), [100.0, 60.0],
                              [30.0, 20.0])
        flat_test = neg_log_likelihood([flat[0], 0.0, 0.0, flat[1], 0.0, 0.0], test) / test_positions
        print(f"without the material terms (a = {flat[0]:.2f}, b = {flat[1]:.2f}): held out {flat_test:.4f}")
        edges = [(-SCORE_CAP - SCORE_STEP, -400), (-400, -200), (-200, -100), (-100, -50), (-50, -10),
                 (-10, 11), (11, 51), (51, 101), (101, 201), (201, 401), (401, SCORE_CAP + SCORE_STEP)]
        report_table(params, test, edges)
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)
    p = sub.add_parser("play", help="self-play games through fastchess")
    p.add_argument("--fastchess", required=True)
    p.add_argument("--engine", default=os.path.join(SOURCE_DIR, "build", "veskar-linux"))
    p.add_argument("--games", type=int, default=400)
    p.add_argument("--tc", default="5+0.05")
    p.add_argument("--concurrency", type=int, default=4)
    p.add_argument("--openings", default=os.path.join(SOURCE_DIR, "tests", "data", "openings.epd"))
    p.add_argument("--pgn", required=True)
    c = sub.add_parser("count", help="PGN files to bucket counts")
    c.add_argument("pgn", nargs="+")
    c.add_argument("--out", default=DEFAULT_COUNTS)
    f = sub.add_parser("fit", help="fit the model to a counts file")
    f.add_argument("counts", nargs="?", default=DEFAULT_COUNTS)
    args = parser.parse_args()
    return {"play": play, "count": count, "fit": fit}[args.command](args)


if __name__ == "__main__":
    sys.exit(main())
