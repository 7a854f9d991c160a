"""Nodes each search of quendar-engine needs to finish an iteration of a given depth, over the
positions of `bench`: the strong search (a cleared table per position) against the game's
search (`Level`, whose `go depth N` runs N iterations). A search still running at the time
limit is cut off and shown with '>'.

    depth_nodes.py --engine build/tools/engine/quendar-engine --depth 8 --limit 60
"""
import argparse
import os
import re
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SUITE = os.path.join(HERE, "..", "..", "tools", "engine", "BenchSuite.cpp")


def positions():
    text = open(SUITE).read()
    return re.findall(r'\{"(\w+)", "([^"]+)"\}', text)


def nodes_to_depth(engine, fen, depth, classic, limit):
    """(nodes of the iteration `depth`, seconds, finished)."""
    options = "setoption name Level value 1\n" if classic else "ucinewgame\n"
    proc = subprocess.Popen([engine], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    proc.stdin.write(options + "position fen %s\ngo depth %d\n" % (fen, depth))
    proc.stdin.flush()
    start = time.monotonic()
    last = (0, 0)
    finished = False
    os.set_blocking(proc.stdout.fileno(), True)
    import selectors
    sel = selectors.DefaultSelector()
    sel.register(proc.stdout, selectors.EVENT_READ)
    buffer = ""
    while time.monotonic() - start < limit:
        if not sel.select(timeout=0.2):
            continue
        chunk = os.read(proc.stdout.fileno(), 65536).decode()
        if not chunk:
            break
        buffer += chunk
        *lines, buffer = buffer.split("\n")
        for line in lines:
            m = re.match(r"info depth (\d+) seldepth \d+ .*?nodes (\d+)", line)
            if m and " pv " in line and "bound" not in line:
                last = (int(m.group(1)), int(m.group(2)))
            if line.startswith("bestmove"):
                finished = True
        if finished:
            break
    seconds = time.monotonic() - start
    proc.kill()
    proc.wait()
    return last, seconds, finished


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--engine", required=True)
    parser.add_argument("--depth", type=int, default=8)
    parser.add_argument("--limit", type=float, default=60, help="seconds per search")
    args = parser.parse_args()
    totals = {False: [0, True], True: [0, True]}
    print("%-3s %-10s %14s %16s" % ("#", "kind", "strong", "classic"))
    for i, (kind, fen) in enumerate(positions(), 1):
        row = []
        for classic in (False, True):
            (depth, nodes), seconds, finished = nodes_to_depth(args.engine, fen, args.depth,
                                                               classic, args.limit)
            done = finished and depth == args.depth
            totals[classic][0] += nodes
            totals[classic][1] &= done
            row.append(("%d" % nodes if done else ">%d (d%d)" % (nodes, depth)))
        print("%-3d %-10s %14s %16s" % (i, kind, row[0], row[1]))
        sys.stdout.flush()
    print("total to depth %d: strong %s%d, classic %s%d nodes" % (
        args.depth, "" if totals[False][1] else ">", totals[False][0],
        "" if totals[True][1] else ">", totals[True][0]))


if __name__ == "__main__":
    main()
