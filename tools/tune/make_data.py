"""Training positions for quendar-tune: Fairy-Stockfish plays itself from randomised openings
and every quiet position of each game is written with the game's result and the engine's own
score, one line each:

    FEN;result for Red (1, 0.5 or 0);Fairy-Stockfish's score in centipawns from Red's side

A position is quiet when its side to move is not in check and the engine's chosen move takes
nothing; the randomised opening moves and positions with a mate score are left out. A game
ends on mate or stalemate, on a third repetition (judged as the strength match judges it: a
side that checked with every move of the cycle loses), when the engine's score has stayed
beyond --resign centipawns for eight plies, or as a draw at --max-plies. Lines are appended as
each game ends, so a stopped run keeps what it made.

    make_data.py --games 300 --nodes 4000 --out /tmp/quendar-tune.txt
"""
import argparse
import os
import random
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "bench", "match"))
from strength import FSF, Uci, perpetual_checker  # noqa: E402


class Engine:
    def __init__(self, hash_mb):
        self.uci = Uci([FSF], "fairy-stockfish")
        self.uci.send("uci", "setoption name UCI_Variant value xiangqi",
                      "setoption name Threads value 1",
                      "setoption name Hash value %d" % hash_mb, "isready")
        if self.uci.until(r"readyok", 30) is None:
            raise RuntimeError("fairy-stockfish: no readyok")

    def position(self, moves):
        """(FEN, legal moves, side to move in check) of the position after `moves`."""
        self.uci.send("position startpos" + (" moves " + " ".join(moves) if moves else ""),
                      "d", "go perft 1")
        lines = self.uci.until(r"Nodes searched", 30)
        if lines is None:
            raise RuntimeError("fairy-stockfish: no answer to d")
        fen = next(l for l in lines if l.startswith("Fen: "))[5:]
        checkers = next((l for l in lines if l.startswith("Checkers:")), "Checkers:")
        legal = [l.split(":")[0] for l in lines if re.fullmatch(r"[a-i]\d+[a-i]\d+: \d+", l)]
        return fen, legal, checkers.split(":", 1)[1].strip() != ""

    def think(self, nodes):
        """(best move, score in centipawns from the side to move, mate found)."""
        self.uci.send("go nodes %d" % nodes)
        lines = self.uci.until(r"bestmove ", 120)
        if lines is None:
            raise RuntimeError("fairy-stockfish: no bestmove")
        score, mate = 0, False
        for line in lines:
            m = re.search(r"\bscore (cp|mate) (-?\d+)", line)
            if m:
                mate = m.group(1) == "mate"
                value = int(m.group(2))
                score = (30000 if value > 0 else -30000) if mate else value
        return lines[-1].split()[1], score, mate


def occupied(fen, move):
    """Whether the destination square of `move` (ranks 1..10 from Red's side) holds a piece."""
    m = re.fullmatch(r"[a-i]\d+([a-i])(\d+)", move)
    row = fen.split()[0].split("/")[10 - int(m.group(2))]
    file_index = ord(m.group(1)) - ord("a")
    column = 0
    for c in row:
        if c.isdigit():
            column += int(c)
        else:
            if column == file_index:
                return True
            column += 1
    return False


def play(engine, rng, args):
    """(Red's result, [(fen, Red's score)]) of one game."""
    moves = []
    seen = {}
    checks = {}
    quiet = []
    beyond = 0
    random_plies = rng.randint(args.random_min, args.random_max)
    engine.uci.send("ucinewgame")
    while True:
        fen, legal, in_check = engine.position(moves)
        side = len(moves) % 2
        red = 1 if side == 0 else -1
        checks[len(moves)] = in_check
        key = " ".join(fen.split()[:2])
        seen.setdefault(key, []).append(len(moves))
        if not legal:
            return (0 if side == 0 else 1), quiet
        if len(seen[key]) >= 3:
            loser = perpetual_checker(seen[key][-2], seen[key][-1], checks)
            return (0.5 if loser is None else (0 if loser == 0 else 1)), quiet
        if len(moves) >= args.max_plies:
            return 0.5, quiet
        if len(moves) < random_plies:
            moves.append(rng.choice(legal))
            continue
        move, score, mate = engine.think(args.nodes)
        if move not in legal:
            raise RuntimeError("fairy-stockfish played %s, not legal" % move)
        if not in_check and not mate and not occupied(fen, move):
            quiet.append((fen, score * red))
        beyond = beyond + 1 if abs(score) >= args.resign else 0
        if beyond >= 8:
            return (1 if score * red > 0 else 0), quiet
        moves.append(move)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--games", type=int, default=200)
    parser.add_argument("--nodes", type=int, default=4000)
    parser.add_argument("--out", required=True)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--random-min", type=int, default=2)
    parser.add_argument("--random-max", type=int, default=10)
    parser.add_argument("--max-plies", type=int, default=300)
    parser.add_argument("--resign", type=int, default=1200)
    parser.add_argument("--hash", type=int, default=16)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    engine = Engine(args.hash)
    total = 0
    results = {1: 0, 0.5: 0, 0: 0}
    try:
        for game in range(args.games):
            result, quiet = play(engine, rng, args)
            results[result] += 1
            with open(args.out, "a") as out:
                for fen, score in quiet:
                    out.write("%s;%s;%d\n" % (fen, {1: "1", 0.5: "0.5", 0: "0"}[result], score))
            total += len(quiet)
            print("game %d: %s, %d positions (%d in all)" % (game + 1, result, len(quiet), total))
            sys.stdout.flush()
    finally:
        engine.uci.close()
    print("Red won %d, drew %d, lost %d; %d positions" % (results[1], results[0.5], results[0],
                                                          total))
    return 0


if __name__ == "__main__":
    sys.exit(main())
