"""Debian's XBoard plays quendar-engine against fairy-stockfish on a private Xvfb display, with
quendar-engine connected through XBoard's adapter uci2wb, once as a UCI engine and once as a
UCCI engine (XBoard's -fUCCI, which starts the engine through its -uxiAdapter). The moves of XBoard's saved game are replayed with fairy-stockfish as referee:
every move must be legal, and the game must run its course (here: XBoard adjudicates a
draw after --moves moves) without an illegal-move claim or a time loss."""
import argparse
import os
import re
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import match  # noqa: E402  (the referee)

ENGINE = None
SOURCE = None
MOVES = 10  # each side's moves before XBoard adjudicates the game a draw
XBOARD = "/usr/games/xboard"
UCI2WB = "/usr/games/uci2wb"

START = ["rnbakabnr", "9", "1c5c1", "p1p1p1p1p", "9", "9", "P1P1P1P1P", "1C5C1", "9",
         "RNBAKABNR"]
# XBoard's letters in saved Xiangqi games; soldiers have none.
SAN_PIECES = {"R": "r", "H": "n", "N": "n", "E": "b", "B": "b", "A": "a", "K": "k", "C": "c"}


def start_board():
    board = {}
    for row, text in enumerate(START):
        file = 0
        for c in text:
            if c.isdigit():
                file += int(c)
            else:
                board[(file, 9 - row)] = c
                file += 1
    return board


def square(text):
    return ord(text[0]) - ord("a"), int(text[1])


def resolve(san, board, legal):
    """The one legal move (engine notation) that a saved-game move names."""
    m = re.fullmatch(r"([RHNEBAKC]?)([a-i]?)(\d?)x?([a-i]\d)[+#]?", san)
    if not m:
        raise AssertionError("unreadable move '%s'" % san)
    piece = SAN_PIECES.get(m.group(1), "p")
    target = m.group(4)
    fits = []
    for move in legal:
        if move[2:] != target:
            continue
        mover = board.get(square(move[:2]), "")
        if mover.lower() != piece:
            continue
        if m.group(2) and move[0] != m.group(2):
            continue
        if m.group(3) and move[1] != m.group(3):
            continue
        fits.append(move)
    if len(fits) != 1:
        raise AssertionError("'%s' names %s of the legal moves %s" % (san, fits, sorted(legal)))
    return fits[0]


def saved_moves(pgn):
    """The moves of a saved game, without comments, numbers and result."""
    body = pgn.split("\n\n", 1)[1]
    body = re.sub(r"\{[^}]*\}", " ", body)
    words = [w for w in body.split() if not re.fullmatch(r"\d+\.+|1-0|0-1|1/2-1/2|\*", w)]
    return words


class XBoardTest(unittest.TestCase):
    def play(self, route, first, limits):
        with tempfile.TemporaryDirectory() as work:
            pgn = os.path.join(work, "game.pgn")
            debug = os.path.join(work, "debug.txt")
            # uci2wb's "debug" passes the engine's own lines on to XBoard's log as comments.
            command = [os.path.join(SOURCE, "scripts", "with-xvfb.sh"), XBOARD,
                       "-variant", "xiangqi",
                       "-fd", work, "-scp", match.FSF, "-sd", work,
                       "-matchGames", "1", "-saveGameFile", pgn,
                       "-adjudicateDrawMoves", str(MOVES), "-popupExitMessage", "false",
                       "-saveSettingsOnExit", "false",
                       "-settingsFile", os.path.join(work, "xboard.settings"),
                       "-soundMove", "", "-debug", "-nameOfDebugFile", debug] + first + limits
            done = subprocess.run(command, cwd=work, capture_output=True, text=True,
                                  timeout=240)
            self.assertEqual(done.returncode, 0, done.stderr)
            with open(pgn) as f:
                game = f.read()
            with open(debug, errors="replace") as f:
                log = f.read()
        self.assertRegex(game, r'\[White "Quendar 1\.0 \(U[CX]I2WB\)"\]')
        self.assertIn('[Variant "xiangqi"]', game)
        self.assertIn("Xboard adjudication: long game", game, route)
        # The engine answered in its own protocol's words.
        handshake = "ucciok" if route == "ucci" else "uciok"
        self.assertRegex(log, r"<first : # engine said: " + handshake + r"\n", route)
        self.assertNotRegex(log, r"(?i)illegal move", route)

        referee = match.Referee()
        try:
            board = start_board()
            played = []
            for san in saved_moves(game):
                legal, _ = referee.judge(played)
                move = resolve(san, board, legal)
                board[square(move[2:])] = board.pop(square(move[:2]))
                played.append(move)
        finally:
            referee.uci.close()
        self.assertGreaterEqual(len(played), 2 * MOVES, game)
        return played

    def test_uci_route_with_a_clock(self):
        # uci2wb as the engine command; 40 moves in 20 seconds for each side.
        first = ["-fcp", "%s debug -c %s" % (UCI2WB, ENGINE)]
        self.play("uci", first, ["-timeControl", "0:20", "-movesPerSession", "40"])

    def test_ucci_route_at_depth_two(self):
        # XBoard's own UCCI switch; Debian's XBoard names no adapter for it, so it is given.
        first = ["-fcp", ENGINE, "-fUCCI", "-uxiAdapter", UCI2WB + ' debug -x "%fcp" "%fd"']
        self.play("ucci", first, ["-searchDepth", "2"])


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--engine", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--moves", type=int, default=MOVES)
    args, rest = parser.parse_known_args()
    MOVES = args.moves
    ENGINE = os.path.abspath(args.engine)
    SOURCE = os.path.abspath(args.source)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
