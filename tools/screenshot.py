"""Takes the README's screenshot: the real game in a temporary working directory with the
default settings and the mirror effect, Red's cannon to the centre, the computer's answer,
then Red's horse held with its targets showing."""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "pylib"))
from quendar_window import Quendar, changed_squares, piece_pixel, square_pixel  # noqa: E402

CONFIG = """; settings for the screenshot
RedPlayer = 0
BluePlayer = 1
MaxDepth = 3
BookMove = yes
CameraType = 0
MirrorEffect = yes
GameInfo = yes
"""


def main(binary, rundir, out):
    game = Quendar(binary, rundir, config=CONFIG)
    try:
        start = game.start_game()
        game.move((1, 7), (4, 7))
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:  # the computer's answer
            shot = game.settle()
            if changed_squares(start, shot) - {(1, 7), (4, 7)}:
                break
        before = game.screenshot()
        game.click(*piece_pixel(7, 9))  # Red's right horse, held
        held = game.wait_for_change(before, {(7, 9)}, "the horse to be picked up")
        # The pointer on one of its targets: that marker turns (it never comes to rest).
        game.move_mouse(*square_pixel(6, 7))
        game.wait_for_change(held, {(6, 7)}, "the pointed target to turn").save(out)
    finally:
        game.close()


if __name__ == "__main__":
    main(*sys.argv[1:4])
