"""Takes the README's picture of the whole interface: the real game under the current X
display, two human players, a few opening moves (listed in the Game Info panel), the menu
open at the Game and Camera lists, and the pointer resting on a menu row.

Usage: scripts/with-xvfb.sh /usr/bin/python3 tools/interface-screenshot.py \\
           build/quendar build/run docs/interface.png
"""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))

from controls_test import Menu  # noqa: E402
from quendar_e2e import TWO_HUMANS, Quendar  # noqa: E402

OPENING = [((7, 7), (4, 7)), ((7, 0), (6, 2)), ((7, 9), (6, 7)), ((8, 0), (7, 0)),
           ((8, 9), (7, 9)), ((1, 2), (1, 6)), ((1, 9), (2, 7)), ((1, 0), (2, 2))]


def main():
    binary, rundir, out = sys.argv[1:4]
    game = Quendar(binary, rundir, config=TWO_HUMANS)
    try:
        game.start_game()
        for piece, target in OPENING:
            game.move(piece, target)
            game.settle()
        Menu(game).click("Main Menu", "Game", "Camera")
        game.move_mouse(70, 120)  # resting on "Level: 4"
        time.sleep(0.5)
        game.screenshot().save(out)
    finally:
        game.close()


if __name__ == "__main__":
    main()
