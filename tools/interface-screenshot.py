"""Takes the README's picture of the whole interface: the real game under the current X
display, two human players, a few opening moves (listed in the Game Info panel), the menu
open at the Game and Camera lists, and the pointer resting on a menu row.

Usage: scripts/with-xvfb.sh /usr/bin/python3 tools/interface-screenshot.py \\
           build/quendar build/run docs/interface.png
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "pylib"))

from quendar_window import TWO_HUMANS, Menu, Quendar  # noqa: E402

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
        before = game.screenshot()
        Menu(game).click("Main Menu", "Game", "Camera")
        game.move_mouse(70, 120)  # resting on "Level: 4"
        game.wait_for_region_change(before, (0, 0, 200, 300), "the menu to open")
        game.settle()
        game.screenshot().save(out)
    finally:
        game.close()


if __name__ == "__main__":
    main()
