"""The strong search of quendar-engine against other Xiangqi engines: a match over fixed
openings, colours alternating, with Fairy-Stockfish as referee of every move, and a summary of
wins, draws and losses with an Elo estimate.

The referee ends a game on mate or stalemate (a loss for the side to move), on a position seen
the third time (a draw, unless one side gave check with every move between its last two
appearances and the other did not: that side loses, as perpetual check does) or at the ply
limit (a draw). An illegal move, a missing answer or one later than the time per move plus the
slack ends the game as a loss of its author and is counted as a fault; with --strict any fault
of quendar's, a loss by its own perpetual check or a repetition draw quendar completed from a
position it scored above a pawn (the score of its last `info` line) makes the exit status 1.

Adjudication keeps games short: from --adjudicate-after plies on, a game is won when both
engines' last --adjudicate-plies scores (each from its own side) agree that one side leads by
--win-score centipawns or has a mate, and drawn when from --draw-after plies on all those
scores stay within --draw-score of level.

    strength.py --engine build/tools/engine/quendar-engine --opponent sjaakii --movetime 200 --games 10
    strength.py --engine ... --opponent fairy-stockfish --movetime 1000 --games 40
    strength.py --engine ... --opponent level8 --movetime 100 --opponent-movetime 1000 --games 10
    strength.py --engine new/quendar-engine --opponent engine:old/quendar-engine --games 40
    strength.py ... --games 20 & strength.py ... --games 20 --first-game 20   (one per core)
"""
import argparse
import math
import queue
import re
import subprocess
import sys
import threading
import time

FSF = "/usr/games/fairy-stockfish"
SJAAK = "/usr/games/sjaakii"

# Openings in ranks 0..9 from Red's side, the driver's own squares; every engine is told
# UCI_Variant xiangqi and gets ranks 1..10, as the front ends built around Fairy-Stockfish
# send them. Each opening is played with both colours.
OPENINGS = [
    "",
    "h2e2 h9g7",
    "b2e2 b9c7",
    "c3c4 g6g5",
    "h2e2 h7e7",
    "b0c2 h9g7",
    "g3g4 c6c5",
    "h2e2 b9c7 h0g2 a9b9",
    "c3c4 b7c7",
    "b2d2 h9g7",
    "h0g2 b9c7",
    "c0e2 h7e7",
]


class Uci:
    def __init__(self, command, name):
        self.name = name
        self.proc = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True, bufsize=1)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            self.lines.put(line.rstrip("\n"))
        self.lines.put(None)

    def send(self, *commands):
        for c in commands:
            self.proc.stdin.write(c + "\n")
        self.proc.stdin.flush()

    def until(self, pattern, limit):
        deadline = time.monotonic() + limit
        seen = []
        while True:
            try:
                line = self.lines.get(timeout=max(0.0, deadline - time.monotonic()))
            except queue.Empty:
                return None
            if line is None:
                return None
            seen.append(line)
            if re.match(pattern, line):
                return seen

    def close(self):
        try:
            self.send("quit")
            self.proc.wait(timeout=3)
        except (BrokenPipeError, OSError, subprocess.TimeoutExpired):
            self.proc.kill()
            self.proc.wait()


def to_one(move):
    return "%s%d%s%d" % (move[0], int(move[1]) + 1, move[2], int(move[3]) + 1)


def from_one(move):
    m = re.fullmatch(r"([a-i])(\d+)([a-i])(\d+)", move)
    if not m:
        return move
    return "%s%d%s%d" % (m.group(1), int(m.group(2)) - 1, m.group(3), int(m.group(4)) - 1)


class Player:
    def __init__(self, name, command, ranks_from_one, options=()):
        self.name = name
        self.ranks_from_one = ranks_from_one
        self.uci = Uci(command, name)
        self.uci.send("uci")
        if self.uci.until(r"uciok", 10) is None:
            raise RuntimeError("%s: no uciok" % name)
        self.uci.send(*options)
        self.uci.send("setoption name UCI_Variant value xiangqi", "ucinewgame", "isready")
        if self.uci.until(r"readyok", 10) is None:
            raise RuntimeError("%s: no readyok" % name)

    def move(self, moves, go, limit):
        """(move in quendar's squares or None, seconds taken, last score in centipawns from the
        mover's side or None; a mate counts as 100000 less its distance)."""
        if self.ranks_from_one:
            moves = [to_one(m) for m in moves]
        self.uci.send("position startpos" + (" moves " + " ".join(moves) if moves else ""))
        start = time.monotonic()
        self.uci.send(go)
        seen = self.uci.until(r"bestmove ", limit)
        used = time.monotonic() - start
        if seen is None:
            return None, used, None
        move = seen[-1].split()[1]
        return (from_one(move) if self.ranks_from_one else move), used, last_score(seen)


def last_score(lines):
    """The score of the last `info` line that has one, in centipawns; None without one."""
    for line in reversed(lines):
        m = re.search(r"\bscore (cp|mate) (-?\d+)", line)
        if m:
            value = int(m.group(2))
            if m.group(1) == "cp":
                return value
            return (100000 - abs(value)) * (1 if value > 0 else -1)
    return None


class Referee:
    def __init__(self):
        self.uci = Uci([FSF], "referee")
        self.uci.send("uci", "setoption name UCI_Variant value xiangqi", "isready")
        if self.uci.until(r"readyok", 10) is None:
            raise RuntimeError("referee: no readyok")

    def judge(self, moves):
        """(legal moves, position key, side to move in check)."""
        text = " ".join(to_one(m) for m in moves)
        self.uci.send("position startpos" + (" moves " + text if text else ""), "d",
                      "go perft 1")
        lines = self.uci.until(r"Nodes searched", 30)
        if lines is None:
            raise RuntimeError("referee: no answer")
        legal = {from_one(l.split(":")[0]) for l in lines
                 if re.fullmatch(r"[a-i]\d+[a-i]\d+: \d+", l)}
        fen = next(l for l in lines if l.startswith("Fen: "))[5:]
        checkers = next((l for l in lines if l.startswith("Checkers:")), "Checkers:")
        return legal, " ".join(fen.split()[:2]), checkers.split(":", 1)[1].strip() != ""


def perpetual_checker(first, last, checks):
    """The side (0 Red, 1 Blue) that gave check with every move between positions `first` and
    `last` (counted in moves from the start, Red moving first) while the other did not, or
    None. `checks[k]`: the side to move in position k is in check."""
    # The move made in position k is its side to move's, and gave check when position k + 1
    # is in check.
    checking = {0: True, 1: True}
    for k in range(first, last):
        checking[k % 2] = checking[k % 2] and checks[k + 1]
    if checking[0] == checking[1]:
        return None
    return 0 if checking[0] else 1


def adjudicate(scores, plies, args):
    """Red's result from the engines' own scores (Red's view, latest last), or None."""
    recent = scores[-args.adjudicate_plies:]
    if len(recent) < args.adjudicate_plies or any(s is None for s in recent):
        return None
    if plies >= args.adjudicate_after:
        if all(s >= args.win_score for s in recent):
            return 1
        if all(s <= -args.win_score for s in recent):
            return 0
    if plies >= args.draw_after and all(abs(s) <= args.draw_score for s in recent):
        return 0.5
    return None


def play_game(players, referee, opening, args):
    """(result for Red 1/0.5/0, how it ended, the side at fault or None, answer times, the
    scores quendar gave repetition draws it completed)."""
    moves = opening.split() if opening else []
    seen = {}
    checks = {}  # per position, by the number of moves before it: the side to move is in check
    times = {0: [], 1: []}
    scores = []  # the mover's score after each move, from Red's side
    movers = []  # per move: (side, score from its own side)
    record = args.record = []  # the moves with the mover's score from Red's side
    for ply in range(args.max_plies):
        side = len(moves) % 2
        legal, key, in_check = referee.judge(moves)
        checks[len(moves)] = in_check
        seen.setdefault(key, []).append(len(moves))
        if not legal:
            return (0 if side == 0 else 1), "no move for the side to move", None, times, []
        if len(seen[key]) >= 3:
            loser = perpetual_checker(seen[key][-2], seen[key][-1], checks)
            if loser is not None:
                return (0 if loser == 0 else 1), "perpetual check", loser, times, movers[-1:]
            return 0.5, "repetition", None, times, movers[-1:]
        verdict = adjudicate(scores, len(moves), args)
        if verdict is not None:
            return verdict, "adjudicated", None, times, []
        player = players[side]
        movetime = args.movetime if player.name == "quendar" else args.opponent_movetime
        limit = movetime / 1000.0 + (args.slack if player.name == "quendar" else
                                     args.opponent_slack)
        move, used, score = player.move(moves, "go movetime %d" % movetime, limit)
        times[side].append(used)
        if move is None:
            return (0 if side == 0 else 1), "no answer in time", side, times, []
        if move not in legal:
            return (0 if side == 0 else 1), "illegal move %s" % move, side, times, []
        moves.append(move)
        scores.append(None if score is None else (score if side == 0 else -score))
        if args.show_moves:
            record.append("%s(%s)" % (move, "?" if score is None else "%+d" % scores[-1]))
        movers.append((side, score))
    return 0.5, "ply limit", None, times, []


def elo(score, games):
    """Elo difference and its 95 % margin from a score fraction."""
    def from_p(p):
        p = min(max(p, 1e-3), 1 - 1e-3)
        return -400 * math.log10(1 / p - 1)
    p = score / games
    # Per-game variance of a score of 1, 1/2 or 0 is at most 1/4.
    se = math.sqrt(max(p * (1 - p), 0.05) / games)
    return from_p(p), (from_p(min(p + 1.96 * se, 1)) - from_p(max(p - 1.96 * se, 0))) / 2


def opponent_player(args):
    if args.opponent == "fairy-stockfish":
        return Player("fairy-stockfish", [FSF], True,
                      ["setoption name Threads value 1", "setoption name Hash value 64"])
    if args.opponent == "sjaakii":
        return Player("sjaakii", [SJAAK], True,
                      ["setoption name Hash value 64", "setoption name Ponder value false"])
    if args.opponent.startswith("engine:"):
        return Player("other quendar", [args.opponent[7:]], True, ["setoption name Hash value 64"])
    if args.opponent.startswith("level"):
        level = int(args.opponent[5:])
        return Player("classic level %d" % level, [args.engine], True,
                      ["setoption name Level value %d" % level])
    raise SystemExit("unknown opponent %s" % args.opponent)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--engine", required=True)
    parser.add_argument("--opponent", default="sjaakii",
                        help="fairy-stockfish, sjaakii or levelN (the game's search at level N)")
    parser.add_argument("--games", type=int, default=10)
    parser.add_argument("--first-game", type=int, default=0,
                        help="number of the first game (0-based), which picks its opening and "
                             "colours: two runs with 0 and N share a 2N-game match")
    parser.add_argument("--movetime", type=int, default=200)
    parser.add_argument("--opponent-movetime", type=int, default=0,
                        help="the opponent's time per move (default: the same)")
    parser.add_argument("--max-plies", type=int, default=300)
    parser.add_argument("--slack", type=float, default=1.0,
                        help="seconds quendar may answer late before it loses")
    parser.add_argument("--opponent-slack", type=float, default=0,
                        help="the same for the opponent (default: --slack)")
    parser.add_argument("--adjudicate-after", type=int, default=60,
                        help="plies before a game can be adjudicated won")
    parser.add_argument("--adjudicate-plies", type=int, default=6,
                        help="how many last scores must agree")
    parser.add_argument("--win-score", type=int, default=700)
    parser.add_argument("--draw-after", type=int, default=160)
    parser.add_argument("--draw-score", type=int, default=20)
    parser.add_argument("--no-adjudication", action="store_true")
    parser.add_argument("--threads", type=int, default=1,
                        help="quendar's search threads (its opponents keep to one)")
    parser.add_argument("--show-moves", action="store_true",
                        help="print the moves, each with its mover's score from Red's side, of "
                             "every game quendar did not win")
    parser.add_argument("--strict", action="store_true",
                        help="exit 1 on any fault of quendar's, a perpetual-check loss or a "
                             "repetition draw taken from above a pawn")
    args = parser.parse_args()
    if not args.opponent_movetime:
        args.opponent_movetime = args.movetime
    if not args.opponent_slack:
        args.opponent_slack = args.slack
    if args.no_adjudication:
        args.adjudicate_after = args.draw_after = args.max_plies + 1

    referee = Referee()
    wins = draws = losses = 0
    faults = []
    perpetual_losses = 0
    thrown_draws = []
    answers = []
    print("load average at the start: %s" % " ".join(open("/proc/loadavg").read().split()[:3]))
    for game in range(args.first_game, args.first_game + args.games):
        opening = OPENINGS[(game // 2) % len(OPENINGS)]
        quendar = Player("quendar", [args.engine], True, ["setoption name Hash value 64",
                                                           "setoption name Threads value %d"
                                                           % args.threads])
        other = opponent_player(args)
        quendar_side = game % 2
        players = [quendar, other] if quendar_side == 0 else [other, quendar]
        try:
            result, how, at_fault, times, last = play_game(players, referee, opening, args)
        finally:
            quendar.uci.close()
            other.uci.close()
        answers += times[quendar_side]
        score = result if quendar_side == 0 else 1 - result
        if score == 1:
            wins += 1
        elif score == 0:
            losses += 1
        else:
            draws += 1
        # A repetition quendar completed while its own search put it above a pawn.
        if how == "repetition" and last and last[0][0] == quendar_side and \
                last[0][1] is not None and last[0][1] > 100:
            thrown_draws.append("game %d: repetition completed at %+d" % (game + 1, last[0][1]))
        if at_fault == quendar_side:
            if how == "perpetual check":
                perpetual_losses += 1
            else:
                faults.append("game %d: %s" % (game + 1, how))
        print("game %2d: %s (Red) - %s (Blue) %s, %s; opening '%s'" % (
            game + 1, players[0].name, players[1].name,
            {1: "1-0", 0: "0-1", 0.5: "1/2-1/2"}[result], how, opening))
        if args.show_moves and score < 1:
            print("  " + " ".join(args.record))
        sys.stdout.flush()
    referee.uci.close()
    games = wins + draws + losses
    points = wins + draws / 2
    difference, margin = elo(points, games)
    print("quendar vs %s at %d ms (opponent %d ms): +%d =%d -%d, %.1f/%d (%.0f %%), "
          "Elo %+.0f +- %.0f" % (args.opponent, args.movetime, args.opponent_movetime, wins, draws,
                                 losses, points, games, 100 * points / games, difference, margin))
    if answers:
        print("quendar's answers: %d, longest %.0f ms, average %.0f ms" % (
            len(answers), max(answers) * 1000, sum(answers) / len(answers) * 1000))
    print("quendar's perpetual-check losses: %d; repetition draws taken from above a pawn: %d; "
          "faults: %d" % (perpetual_losses, len(thrown_draws), len(faults)))
    for f in faults + thrown_draws:
        print(f)
    print("load average at the end: %s" % " ".join(open("/proc/loadavg").read().split()[:3]))
    if args.strict and (faults or perpetual_losses or thrown_draws):
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
