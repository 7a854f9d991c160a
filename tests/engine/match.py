"""A small UCI match driver: quendar-engine against Debian's fairy-stockfish, with a second
fairy-stockfish process as referee of every move's legality.

Both engines get `position startpos moves ...` and a `go`; the referee lists the legal moves
of each position (`go perft 1`) and the driver ends a game on mate or stalemate (a loss for
the side to move), on a position seen three times (a draw here; the driver does not judge
perpetual checks) or at the ply limit (a draw). Every engine is told UCI_Variant xiangqi and
talks with ranks 1..10, as the front ends built around Fairy-Stockfish do; the driver keeps
its moves in ranks 0..9 and translates. It fails on an illegal move, a `go` not answered
in time, a lost clock or an engine that ends.

    match.py --engine build/tools/engine/quendar-engine --movetime 50 --games 4
    match.py --engine ... --clock 60000+500 --movestogo 40 --games 2   # time use per move
    match.py --engine ... --clock 60000+500 --movestogo 40 --self-play --games 1 --max-plies 80
"""
import argparse
import queue
import re
import subprocess
import sys
import threading
import time

FSF = "/usr/games/fairy-stockfish"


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
        """The lines up to the first matching `pattern`; None when it does not come in time."""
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
            self.proc.wait(timeout=2)
        except (BrokenPipeError, subprocess.TimeoutExpired):
            self.proc.kill()
            self.proc.wait()


def to_fsf(move):
    return "%s%d%s%d" % (move[0], int(move[1]) + 1, move[2], int(move[3]) + 1)


def from_fsf(move):
    m = re.fullmatch(r"([a-i])(\d+)([a-i])(\d+)", move)
    return "%s%d%s%d" % (m.group(1), int(m.group(2)) - 1, m.group(3), int(m.group(4)) - 1)


class Player:
    def __init__(self, name, command, ranks_from_one):
        self.name = name
        self.ranks_from_one = ranks_from_one
        self.uci = Uci(command, name)
        self.uci.send("uci")
        if self.uci.until(r"uciok", 10) is None:
            raise RuntimeError("%s: no uciok" % name)
        self.uci.send("setoption name UCI_Variant value xiangqi", "isready")
        if self.uci.until(r"readyok", 10) is None:
            raise RuntimeError("%s: no readyok" % name)

    def move(self, moves, go, limit):
        """The engine's move (our notation) and the seconds it took; None when none came."""
        if self.ranks_from_one:
            moves = [to_fsf(m) for m in moves]
        self.uci.send("position startpos" + (" moves " + " ".join(moves) if moves else ""))
        start = time.monotonic()
        self.uci.send(go)
        seen = self.uci.until(r"bestmove ", limit)
        used = time.monotonic() - start
        if seen is None:
            return None, used
        move = seen[-1].split()[1]
        if move == "(none)":
            return move, used
        return (from_fsf(move) if self.ranks_from_one else move), used


class Referee:
    def __init__(self):
        self.uci = Uci([FSF], "referee")
        self.uci.send("uci", "setoption name UCI_Variant value xiangqi", "isready")
        if self.uci.until(r"readyok", 10) is None:
            raise RuntimeError("referee: no readyok")

    def judge(self, moves):
        """The legal moves (our notation) and the position's FEN without its counters."""
        fsf = " ".join(to_fsf(m) for m in moves)
        self.uci.send("position startpos" + (" moves " + fsf if fsf else ""), "go perft 1", "d")
        # The two answers may come in either order.
        lines = []
        while not (any(l.startswith("Fen: ") for l in lines)
                   and any(l.startswith("Nodes searched") for l in lines)):
            more = self.uci.until(r"(Fen: |Nodes searched)", 30)
            if more is None:
                raise RuntimeError("referee: no answer")
            lines += more
        legal = {from_fsf(l.split(":")[0]) for l in lines
                 if re.fullmatch(r"[a-i]\d+[a-i]\d+: \d+", l)}
        fen = next(l for l in lines if l.startswith("Fen: "))[5:]
        return legal, " ".join(fen.split()[:2])


def play_game(players, referee, args, log):
    """Plays one game; returns (result for Red: 1, 0.5, 0, fault text or None, time figures)."""
    moves = []
    seen = {}
    clock = [float(args.clock_base), float(args.clock_base)] if args.clock else None
    to_go = [args.movestogo, args.movestogo]
    used_total = [0.0, 0.0]
    moves_made = [0, 0]
    least_left = [float("inf"), float("inf")]
    for ply in range(args.max_plies):
        side = ply % 2
        legal, position = referee.judge(moves)
        if not legal:
            return (0 if side == 0 else 1), None, (used_total, moves_made, least_left)
        seen[position] = seen.get(position, 0) + 1
        if seen[position] >= 3:
            return 0.5, None, (used_total, moves_made, least_left)
        player = players[side]
        if clock:
            go = "go wtime %d btime %d winc %d binc %d" % (clock[0], clock[1], args.clock_inc,
                                                          args.clock_inc)
            if args.movestogo:
                go += " movestogo %d" % to_go[side]
            limit = clock[side] / 1000.0 + args.slack
        elif args.movetime:
            go = "go movetime %d" % args.movetime
            limit = args.movetime / 1000.0 + args.slack
        else:
            go = "go depth %d" % args.depth
            limit = 60.0
        move, used = player.move(moves, go, limit)
        if move is None:
            return None, "%s: no bestmove within %.1f s at ply %d after %s" % (
                player.name, limit, ply, " ".join(moves)), None
        if move not in legal:
            return None, "%s: illegal move %s at ply %d after %s" % (
                player.name, move, ply, " ".join(moves)), None
        if clock:
            clock[side] -= used * 1000
            if clock[side] < 0:
                if player.name.startswith("quendar"):
                    return None, "%s: lost on time at ply %d" % (player.name, ply), None
                log["time losses"] += 1  # the other engine's: a loss, not a fault here
                return (0 if side == 0 else 1), None, (used_total, moves_made, least_left)
            least_left[side] = min(least_left[side], clock[side])
            clock[side] += args.clock_inc
            if args.movestogo:
                to_go[side] -= 1
                if to_go[side] == 0:
                    to_go[side] = args.movestogo
                    clock[side] += args.clock_base
        used_total[side] += used
        moves_made[side] += 1
        if player.name.startswith("quendar"):
            log["answers"].append(used)
        moves.append(move)
    return 0.5, None, (used_total, moves_made, least_left)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--engine", required=True)
    parser.add_argument("--games", type=int, default=2)
    parser.add_argument("--movetime", type=int, default=0)
    parser.add_argument("--depth", type=int, default=2)
    parser.add_argument("--clock", default="", help="base+increment in milliseconds")
    parser.add_argument("--movestogo", type=int, default=0)
    parser.add_argument("--max-plies", type=int, default=160)
    parser.add_argument("--self-play", action="store_true",
                        help="quendar-engine against itself (to watch its use of the clock)")
    parser.add_argument("--slack", type=float, default=1.0,
                        help="seconds beyond the limit an answer may take on a loaded machine")
    args = parser.parse_args()
    if args.clock:
        base, _, inc = args.clock.partition("+")
        args.clock_base, args.clock_inc = int(base), int(inc or 0)

    referee = Referee()
    opponent = "quendar-2" if args.self_play else "fairy-stockfish"
    score = {"quendar": 0.0, opponent: 0.0}
    log = {"answers": [], "time losses": 0}
    faults = []
    for game in range(args.games):
        quendar = Player("quendar", [args.engine], True)
        if args.self_play:
            other = Player(opponent, [args.engine], True)
        else:
            other = Player(opponent, [FSF], True)
        players = [quendar, other] if game % 2 == 0 else [other, quendar]
        try:
            result, fault, figures = play_game(players, referee, args, log)
        finally:
            quendar.uci.close()
            other.uci.close()
        if fault:
            faults.append("game %d: %s" % (game + 1, fault))
            print("game %d: FAULT %s" % (game + 1, fault))
            continue
        score[players[0].name] += result
        score[players[1].name] += 1 - result
        text = {1: "1-0", 0: "0-1", 0.5: "1/2-1/2"}[result]
        line = "game %d: %s (Red) - %s (Blue) %s" % (game + 1, players[0].name, players[1].name,
                                                     text)
        used, made, least = figures
        for side in (0, 1):
            if made[side]:
                line += "; %s %d moves in %.2f s" % (players[side].name, made[side], used[side])
                if args.clock:
                    line += " (least left %.0f ms)" % least[side]
        print(line)
        sys.stdout.flush()
    referee.uci.close()
    answers = log["answers"]
    if answers:
        print("quendar answered %d go commands, longest %.0f ms, average %.0f ms" % (
            len(answers), max(answers) * 1000, sum(answers) / len(answers) * 1000))
    if log["time losses"]:
        print("fairy-stockfish lost %d game(s) on time" % log["time losses"])
    print("score: quendar %.1f, %s %.1f" % (score["quendar"], opponent, score[opponent]))
    if faults:
        print("\n".join(faults))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
