#!/usr/bin/env python3
"""Strength calibration: matches of the engine with "UCI_LimitStrength" on against
stockfish limited to the same rating (its "UCI_LimitStrength" and "UCI_Elo"), or
against the engine itself limited to another rating, through fastchess.

For each rating R it plays --games games at --tc from the openings file (each opening
twice, colours swapped) and prints the engine's score, the rating difference it means
with its 95 % interval, its mean time and mean depth per
move (read from fastchess's PGN comments), its time losses and every fastchess warning
that names it. Exit status 1 when a game was lost on time, ended on an illegal move or
crash, or fastchess warned about the engine.

Usage: scripts/strength_match.py --fastchess PATH [--engine PATH] [--elo 1400,1800,2200]
                                 [--games 40] [--tc 10+0.1] [--concurrency N]
                                 [--openings FILE] [--stockfish PATH] [--versus-self R]
                                 [--keep DIR]
  --versus-self R: the opponent is the engine limited to rating R instead of stockfish.
  --keep DIR:      keep each match's log and PGN in DIR.
"""

import argparse
import math
import os
import re
import subprocess
import sys
import tempfile

SOURCE_DIR = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
COMMENT = re.compile(r"\{([+-]?(?:\d+\.\d+|M\d+)|[+-]M\d+)/(\d+) (\d+\.\d+)s")
RESULT = re.compile(r"^Finished game \d+ \((\S+) vs (\S+)\): (\S+) \{(.*)\}")


def parse_args():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--fastchess", required=True)
    parser.add_argument("--engine", default=os.path.join(SOURCE_DIR, "build", "veskar-linux"))
    parser.add_argument("--elo", default="1400,1800,2200")
    parser.add_argument("--games", type=int, default=40)
    parser.add_argument("--tc", default="10+0.1")
    parser.add_argument("--concurrency", type=int, default=max(1, (os.cpu_count() or 2) // 2))
    parser.add_argument("--openings", default=os.path.join(SOURCE_DIR, "tests", "data", "openings.epd"))
    parser.add_argument("--stockfish", default="/usr/games/stockfish")
    parser.add_argument("--versus-self", type=int, default=None)
    parser.add_argument("--keep", default=None)
    args = parser.parse_args()
    # fastchess runs in the match's folder: every path is made absolute first (a
    # program named without a folder is still looked up on the PATH).
    for name in ("fastchess", "engine", "openings", "stockfish", "keep"):
        value = getattr(args, name)
        if value is not None and (os.sep in value or name in ("engine", "openings", "keep")):
            setattr(args, name, os.path.abspath(value))
    return args


def engine_args(name, command, elo):
    return ["-engine", f"name={name}", f"cmd={command}", "option.UCI_LimitStrength=true", f"option.UCI_Elo={elo}"]


def moves_of(pgn_text, player):
    """(seconds, depth) of every move of `player` in the PGN, book moves aside."""
    moves = []
    for game in pgn_text.split("[Event ")[1:]:
        white = re.search(r'^\[White "([^"]+)"\]', game, re.M).group(1)
        text = game[game.find("\n\n"):]
        # Moves alternate from the side to move of the opening position.
        fen = re.search(r'^\[FEN "([^"]+)"\]', game, re.M)
        white_first = fen is None or fen.group(1).split()[1] == "w"
        for index, match in enumerate(COMMENT.finditer(text)):
            white_moved = (index % 2 == 0) == white_first
            if (white == player) == white_moved:
                moves.append((float(match.group(3)), int(match.group(2))))
    return moves


def elo_difference(wins, losses, draws):
    """The rating difference a score means, and the half-width of its 95 % interval
    (from the spread of the games' results); None where the score is 0 or 1."""
    games = wins + losses + draws
    if games == 0:
        return None
    score = (wins + draws / 2) / games
    spread = (wins * (1 - score) ** 2 + draws * (0.5 - score) ** 2 + losses * score ** 2) / games
    margin = 1.96 * math.sqrt(spread / games)

    def rating(s):
        return -400 * math.log10(1 / s - 1) if 0 < s < 1 else None

    low, middle, high = rating(score - margin), rating(score), rating(score + margin)
    if middle is None or low is None or high is None:
        return None
    return middle, (high - low) / 2


def play(args, elo, folder):
    name = "veskar"
    opponent = f"veskar{args.versus_self}" if args.versus_self else f"stockfish{elo}"
    pgn = os.path.join(folder, f"{name}-{elo}-vs-{opponent}.pgn")
    command = [args.fastchess] + engine_args(name, args.engine, elo)
    if args.versus_self:
        command += engine_args(opponent, args.engine, args.versus_self)
    else:
        command += engine_args(opponent, args.stockfish, elo)
    rounds = max(1, args.games // 2)
    command += ["-each", f"tc={args.tc}", "option.Threads=1", "option.Hash=16",
                "-openings", f"file={args.openings}", "format=epd", "order=random",
                "-rounds", str(rounds), "-repeat", "-concurrency", str(args.concurrency),
                "-pgnout", f"file={pgn}"]
    # fastchess writes its config.json into the folder it runs in: the match's folder.
    log = subprocess.run(command, capture_output=True, text=True, cwd=folder).stdout
    with open(os.path.join(folder, f"{name}-{elo}-vs-{opponent}.log"), "w") as f:
        f.write(log)
    wins = losses = draws = faults = 0
    for line in log.splitlines():
        m = RESULT.match(line)
        if not m:
            continue
        white, black, result, reason = m.groups()
        if result == "1/2-1/2":
            draws += 1
            continue
        winner = white if result == "1-0" else black
        if winner == name:
            wins += 1
        else:
            losses += 1
            if any(word in reason for word in ("time", "illegal", "disconnect", "crash", "stall")):
                faults += 1
    warnings = [line for line in log.splitlines() if line.startswith("Warning") and f"from {name}" in line
                or line.startswith("Warning") and f"by {name}" in line]
    with open(pgn) as f:
        moves = moves_of(f.read(), name)
    games = wins + losses + draws
    score = 100.0 * (wins + draws / 2) / games if games else 0.0
    mean_time = sum(t for t, _ in moves) / len(moves) if moves else 0.0
    mean_depth = sum(d for _, d in moves) / len(moves) if moves else 0.0
    difference = elo_difference(wins, losses, draws)
    rating = f"Elo {difference[0]:+.0f} +- {difference[1]:.0f}" if difference else "Elo beyond measure"
    print(f"R {elo} vs {opponent}: +{wins} -{losses} ={draws} ({score:.1f}%, {rating}), "
          f"{mean_time:.3f} s and depth {mean_depth:.1f} per move, {faults} faults, {len(warnings)} warnings")
    for line in warnings[:5]:
        print("   ", line)
    sys.stdout.flush()
    return faults == 0 and not warnings


def main():
    args = parse_args()
    folder = args.keep or tempfile.mkdtemp(prefix="strength-")
    os.makedirs(folder, exist_ok=True)
    clean = True
    for elo in (int(text) for text in args.elo.split(",")):
        clean = play(args, elo, folder) and clean
    return 0 if clean else 1


if __name__ == "__main__":
    sys.exit(main())
