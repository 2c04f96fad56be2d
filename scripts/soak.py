#!/usr/bin/env python3
"""Soak test: fast games through UCI, checking that the engine plays only legal moves,
never loses on time and never crashes.

The engine under test plays against stockfish or against a second copy of itself,
alternating colours. Stockfish (a separate process) also serves as the legality oracle:
before each move the position is given to it and `go perft 1` lists the legal moves;
its `d` command gives the FEN, from which checkmate, stalemate, repetition and the
fifty-move rule are adjudicated. A game is also adjudicated a draw after --max-plies.

Each side's clock is charged with the wall time from sending "go" to reading
"bestmove"; a clock below zero is a loss on time (a failure when it is the engine's).
At the end every engine process gets "quit" and must exit with status 0 and an empty
standard error. Exit status of this script: 0 when every game was clean, 1 otherwise.

Usage: scripts/soak.py [--games N] [--engine PATH] [--opponent stockfish|self]
                       [--time MS] [--inc MS] [--max-plies N] [--seed N] [--threads N]
                       [--hash MB] [--overhead MS]
"""

import argparse
import os
import random
import shutil
import sys
import time

from uci_driver import Engine, EngineError
STOCKFISH_PATHS = ("/usr/games/stockfish", "/usr/bin/stockfish")


def find_stockfish():
    for path in STOCKFISH_PATHS:
        if os.access(path, os.X_OK):
            return path
    return shutil.which("stockfish")


class Player:
    """A UCI program in a child process, driven through the shared end-to-end driver."""

    def __init__(self, name, program=None, options=()):
        self.name = name
        self.engine = Engine(program=program, timeout=30)
        self.send("uci")
        self.read_until(lambda line: line == "uciok", 10)
        for name_value in options:
            self.send("setoption name %s value %s" % name_value)
        self.engine.sync()

    def send(self, line):
        self.engine.send(line)

    def read_until(self, test, timeout):
        try:
            return self.engine.read_until(test, timeout)
        except EngineError as error:
            raise RuntimeError("%s: %s (status %s)" % (self.name, str(error).split("\n")[0],
                                                       self.engine.process.poll())) from None

    def quit(self):
        """Ends the program; returns (exit status, standard error text)."""
        try:
            self.send("quit")
            status = self.engine.wait_exit(10)
        except (BrokenPipeError, OSError):
            status = self.engine.wait_exit(10)
        except EngineError:
            self.engine.kill()
            status = "hung at quit"
        return status, self.engine.stderr_text()


class Oracle:
    """Stockfish used only for the legal moves and the FEN of a position."""

    def __init__(self, path):
        self.player = Player("oracle", path)

    def position(self, moves):
        self.player.send("position startpos" + (" moves " + " ".join(moves) if moves else ""))

    def legal_moves(self, moves):
        self.position(moves)
        self.player.send("go perft 1")
        lines = self.player.read_until(lambda line: line.startswith("Nodes searched"), 30)
        return [line.split(":")[0] for line in lines if ":" in line and not line.startswith("Nodes")]

    def describe(self, moves):
        """(fen, in_check) of the position."""
        self.position(moves)
        self.player.send("d")
        lines = self.player.read_until(lambda line: line.startswith("Checkers:"), 30)
        fen = next(line[5:] for line in lines if line.startswith("Fen: "))
        checkers = lines[-1][len("Checkers:"):].strip()
        return fen, checkers != ""


def insufficient_material(fen):
    pieces = [c for c in fen.split()[0] if c.isalpha() and c not in "kK"]
    return not pieces or (len(pieces) == 1 and pieces[0] in "nNbB")


def play_game(players, oracle, args, rng, game_index):
    """players[0] has White. Returns (result text, failure text or None, the failing player)."""
    moves = []
    clocks = [float(args.time), float(args.time)]
    seen = {}
    for ply in range(args.max_plies):
        legal = oracle.legal_moves(moves)
        fen, in_check = oracle.describe(moves)
        side = ply % 2
        if not legal:
            return ("%s mates" % ("Black" if side == 0 else "White") if in_check else "stalemate"), None, None
        placement = " ".join(fen.split()[:4])
        seen[placement] = seen.get(placement, 0) + 1
        if seen[placement] >= 3:
            return "draw by repetition", None, None
        if int(fen.split()[4]) >= 100:
            return "draw by the fifty-move rule", None, None
        if insufficient_material(fen):
            return "draw by insufficient material", None, None

        if ply < args.random_plies:
            moves.append(rng.choice(sorted(legal)))
            continue

        player = players[side]
        player.send("position startpos" + (" moves " + " ".join(moves) if moves else ""))
        go = "go wtime %d btime %d winc %d binc %d" % (max(clocks[0], 0), max(clocks[1], 0), args.inc, args.inc)
        start = time.monotonic()
        player.send(go)
        try:
            lines = player.read_until(lambda line: line.startswith("bestmove"), clocks[side] / 1000.0 + 30)
        except RuntimeError as error:
            return "aborted", "game %d ply %d: %s: %s" % (game_index, ply, player.name, error), player
        used = (time.monotonic() - start) * 1000.0
        clocks[side] -= used
        if clocks[side] < 0:
            return "loss on time", "game %d ply %d: %s lost on time (%.0f ms over)" % (
                game_index, ply, player.name, -clocks[side]), player
        clocks[side] += args.inc
        move = lines[-1].split()[1]
        if move not in legal:
            return "illegal move", "game %d ply %d: %s played %s, not legal in %s" % (
                game_index, ply, player.name, move, fen), player
        moves.append(move)
    return "draw by the ply limit", None, None


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--games", type=int, default=10)
    parser.add_argument("--engine", help="the engine program (default: $VESKAR_ENGINE or build/veskar-linux)")
    parser.add_argument("--opponent", choices=("stockfish", "self"), default="stockfish")
    parser.add_argument("--time", type=int, default=3000, help="starting clock of each side, ms")
    parser.add_argument("--inc", type=int, default=30, help="increment per move, ms")
    parser.add_argument("--max-plies", type=int, default=240)
    parser.add_argument("--random-plies", type=int, default=2, help="random opening plies for variety")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--threads", type=int, default=1, help="Threads option of the engine")
    parser.add_argument("--hash", type=int, default=16, help="Hash option of the engine, MB")
    parser.add_argument("--overhead", type=int, help="Move Overhead option of the engine, ms (default: the engine's)")
    args = parser.parse_args()

    if args.engine:
        os.environ["VESKAR_ENGINE"] = os.path.abspath(args.engine)
    stockfish = find_stockfish()
    if stockfish is None:
        print("soak: stockfish is not installed (apt-get install stockfish); it is the legality oracle")
        return 2

    rng = random.Random(args.seed)
    engine_options = (("Hash", args.hash), ("Threads", args.threads))
    if args.overhead is not None:
        engine_options += (("Move Overhead", args.overhead),)
    oracle = Oracle(stockfish)
    failures = []
    results = {}
    statuses = []
    for game in range(args.games):
        engine = Player("veskar", None, engine_options)
        if args.opponent == "stockfish":
            opponent = Player("stockfish", stockfish, (("Threads", 1), ("Hash", 16)))
        else:
            opponent = Player("veskar-2", None, engine_options)
        players = [engine, opponent] if game % 2 == 0 else [opponent, engine]
        result, failure, culprit = play_game(players, oracle, args, rng, game + 1)
        opponent_failed = failure is not None and not culprit.name.startswith("veskar")
        if opponent_failed:
            print("note: " + failure)   # the opponent's fault, not the engine's
            failure = None
        for player in (engine, opponent):
            if player.name.startswith("veskar"):
                status, err = player.quit()
                statuses.append(status)
                if status != 0 or err:
                    failures.append("game %d: %s exit status %s, stderr %r" % (game, player.name, status, err))
            else:
                player.quit()
        colour = "White" if game % 2 == 0 else "Black"
        if result.endswith("mates"):
            outcome = "win" if result.startswith(colour) else "loss"
        elif opponent_failed:
            outcome = "win by the opponent's fault"
        elif failure:
            outcome = "failed"
        else:
            outcome = "draw"
        if args.opponent == "self":
            outcome = result
        results[outcome] = results.get(outcome, 0) + 1
        print("game %d: veskar %s, %s%s" % (game + 1, colour, result, " -- " + failure if failure else ""),
              flush=True)
        if failure:
            failures.append(failure)
    oracle.player.quit()

    print("games: %d; results: %s" % (args.games, ", ".join("%s %d" % item for item in sorted(results.items()))))
    print("failures: %d" % len(failures))
    for failure in failures:
        print("  " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
