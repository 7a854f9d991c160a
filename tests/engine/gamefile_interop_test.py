"""Game files between Quendar and other programs, with the real programs.

A game written by Quendar's PGN writer is loaded by Debian's XBoard (-variant xiangqi, on a
private Xvfb display), which plays it and goes on with Fairy-Stockfish for a few moves, then
saves the game in its own notation and the final position as FEN. Quendar's reader opens
XBoard's file: the moves XBoard read are ours, and the position after XBoard's last move is
the one XBoard saved. A game from a set-up position takes the same road with [FEN]. A FEN
from Quendar is accepted by Fairy-Stockfish and the engine tool as the same position, and the
FEN they print reads back as it."""
import argparse
import os
import random
import re
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import match  # noqa: E402  (the UCI driver and Fairy-Stockfish's path)

GAMEFILE = None
ENGINE = None
SOURCE = None
XBOARD = "/usr/games/xboard"


def gamefile(*args, check=True):
    done = subprocess.run([GAMEFILE] + list(args), capture_output=True, text=True, timeout=60)
    if check:
        assert done.returncode == 0, done.stderr
    return done.stdout


def moves_of(pgn_path):
    """The moves of a game file in coordinates, as Quendar reads it."""
    text = gamefile("--notation", "coordinates", pgn_path)
    body = re.sub(r"\{[^}]*\}", " ", text.split("\n\n", 1)[1])
    return [w for w in body.split() if re.fullmatch(r"[a-i]\d[a-i]\d", w)]


def placement(fen):
    """A FEN's placement and side, with XBoard's letters (H, E) as the others write them."""
    fields = fen.split()
    board = fields[0].translate(str.maketrans("HEhe", "NBnb"))
    return board + " " + ("w" if fields[1] in ("w", "r") else "b")


def fsf_position(start, moves):
    """Fairy-Stockfish's FEN of the position after `moves` (our coordinates) from `start`."""
    uci = match.Uci([match.FSF], "fairy-stockfish")
    try:
        fsf = " ".join(match.to_fsf(m) for m in moves)
        uci.send("uci", "setoption name UCI_Variant value xiangqi",
                 "position " + ("fen " + start if start else "startpos")
                 + (" moves " + fsf if fsf else ""), "d")
        return uci.until(r"Fen: ", 30)[-1][5:]
    finally:
        uci.close()


def random_moves(plies, seed, fen=None):
    """A random legal game, with Fairy-Stockfish listing the legal moves."""
    referee = match.Referee()
    rng = random.Random(seed)
    played = []
    try:
        for _ in range(plies):
            if fen:
                fsf = " ".join(match.to_fsf(m) for m in played)
                referee.uci.send("position fen " + fen + (" moves " + fsf if fsf else ""),
                                 "go perft 1", "d")
                lines = []
                while not (any(l.startswith("Fen: ") for l in lines)
                           and any(l.startswith("Nodes searched") for l in lines)):
                    lines += referee.uci.until(r"(Fen: |Nodes searched)", 30)
                legal = sorted(match.from_fsf(l.split(":")[0]) for l in lines
                               if re.fullmatch(r"[a-i]\d+[a-i]\d+: \d+", l))
            else:
                legal = sorted(referee.judge(played)[0])
            if not legal:
                break
            played.append(rng.choice(legal))
    finally:
        referee.uci.close()
    return played


class GameFileInterop(unittest.TestCase):
    def through_xboard(self, work, name, moves, fen=None):
        """Our PGN of `moves` through XBoard; returns XBoard's saved game and position."""
        source = os.path.join(work, name + ".txt")
        with open(source, "w") as f:
            f.write((fen + " moves " if fen else "") + " ".join(moves) + "\n")
        ours = os.path.join(work, name + ".pgn")
        with open(ours, "w") as f:
            f.write(gamefile(source))
        saved = os.path.join(work, name + "-xboard.pgn")
        position = os.path.join(work, name + "-xboard.fen")
        command = [os.path.join(SOURCE, "scripts", "with-xvfb.sh"), XBOARD,
                   "-variant", "xiangqi", "-fcp", match.FSF, "-scp", match.FSF,
                   "-fd", work, "-sd", work, "-matchGames", "1", "-lgf", ours,
                   "-saveGameFile", saved, "-spf", position, "-searchDepth", "1",
                   "-adjudicateDrawMoves", str(len(moves) // 2 + 3),
                   "-popupExitMessage", "false", "-saveSettingsOnExit", "false",
                   "-settingsFile", os.path.join(work, "xboard.settings"), "-soundMove", ""]
        done = subprocess.run(command, cwd=work, capture_output=True, text=True, timeout=240)
        self.assertEqual(done.returncode, 0, done.stderr)
        with open(position) as f:
            xboard_fen = f.read().strip().splitlines()[-1]
        return saved, xboard_fen

    def test_pgn_both_ways_through_xboard(self):
        with tempfile.TemporaryDirectory() as work:
            moves = random_moves(40, 7)
            saved, xboard_fen = self.through_xboard(work, "game", moves)
            self.check_xboard_game(saved, xboard_fen, None, moves)

    def check_xboard_game(self, saved, xboard_fen, start, moves):
        read = moves_of(saved)
        # XBoard read every move of ours and played on from there.
        self.assertEqual(read[:len(moves)], moves)
        self.assertGreater(len(read), len(moves))
        # Its own file opens in Quendar at the position its moves lead to, as Fairy-Stockfish
        # plays them; XBoard saves the position before the move that ended the game.
        self.assertEqual(placement(gamefile("--fen", saved)),
                         placement(fsf_position(start, read)))
        self.assertEqual(placement(fsf_position(start, read[:-1])), placement(xboard_fen))

    def test_set_up_game_through_xboard(self):
        start = "3k5/9/3a5/9/9/2c6/9/9/R8/1R2K4 w - - 0 1"
        with tempfile.TemporaryDirectory() as work:
            moves = random_moves(12, 3, fen=start)
            saved, xboard_fen = self.through_xboard(work, "setup", moves, fen=start)
            with open(saved) as f:
                text = f.read()
            self.assertIn('[FEN "', text)
            self.check_xboard_game(saved, xboard_fen, start, moves)

    def test_fen_accepted_by_fairy_stockfish_and_the_engine_tool(self):
        with tempfile.TemporaryDirectory() as work:
            moves = random_moves(30, 11)
            source = os.path.join(work, "game.txt")
            with open(source, "w") as f:
                f.write(" ".join(moves) + "\n")
            ours = gamefile("--fen", source).strip()
            for command in ([match.FSF], [ENGINE]):
                uci = match.Uci(command, command[0])
                try:
                    uci.send("uci", "setoption name UCI_Variant value xiangqi",
                             "position fen " + ours, "d")
                    lines = uci.until(r"Fen: ", 30)
                    self.assertIsNotNone(lines, command)
                    theirs = lines[-1][5:]
                finally:
                    uci.close()
                self.assertEqual(placement(theirs), placement(ours), command)
                # And back: their FEN reads as the same position.
                back = os.path.join(work, "back.fen")
                with open(back, "w") as f:
                    f.write(theirs + "\n")
                self.assertEqual(placement(gamefile("--fen", back)), placement(ours))


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--gamefile", required=True)
    parser.add_argument("--engine", required=True)
    parser.add_argument("--source", required=True)
    args, rest = parser.parse_known_args()
    GAMEFILE = os.path.abspath(args.gamefile)
    ENGINE = os.path.abspath(args.engine)
    SOURCE = os.path.abspath(args.source)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
