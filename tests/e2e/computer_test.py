"""The computer answers, and the window keeps working while it thinks; the title."""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from PIL import ImageChops
from quendar_e2e import (HEIGHT, WIDTH, Quendar, changed_squares, run_tests, status_strip)

BLUE_START = {(f, 0) for f in range(9)} | {(1, 2), (7, 2)} | {(f, 3) for f in (0, 2, 4, 6, 8)}


def strip_has_text(shot):
    return max(p[0] for p in status_strip(shot).getdata()) > 200


def wait_for(predicate, timeout, what):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.1)
    raise AssertionError("timed out waiting for " + what)


def test_computer_answers_a_human_move(binary, rundir):
    config = "RedPlayer = 0\nBluePlayer = 1\nMaxDepth = 2\nBookMove = no\nGameInfo = no\n"
    game = Quendar(binary, rundir, config=config)
    try:
        start = game.start_game()
        game.move((1, 7), (4, 7))

        def answered():
            shot = game.settle()
            changed = changed_squares(start, shot)
            return (shot, changed) if changed - {(1, 7), (4, 7)} else None

        shot, changed = wait_for(answered, 30, "the computer's move")
        blue_move = changed - {(1, 7), (4, 7)}
        assert (4, 7) in changed, "the human move is not on the board"
        assert len(blue_move) <= 2 and blue_move & BLUE_START, \
            "not one move of a Blue piece: %s" % sorted(changed)
        assert strip_has_text(shot), "the search's report is not on the status line"
    finally:
        game.close()


def test_window_stays_responsive_while_the_computer_thinks(binary, rundir):
    """During a long search the status line shows the progress, the board shows the real
    position (never the search's trial moves), Pause stops the search and Q quits."""
    config = "RedPlayer = 0\nBluePlayer = 1\nMaxDepth = 8\nBookMove = no\nGameInfo = no\n"
    game = Quendar(binary, rundir, config=config)
    try:
        start = game.start_game()
        game.move((1, 7), (4, 7))
        time.sleep(1.0)
        shots = []
        for _ in range(6):
            shots.append(game.screenshot())
            time.sleep(0.3)
        for shot in shots:
            assert changed_squares(start, shot) == {(1, 7), (4, 7)}, \
                "a trial position was drawn: %s" % sorted(changed_squares(start, shot))
        strips = [status_strip(s) for s in shots]
        assert all(strip_has_text(s) for s in shots), "no progress on the status line"
        assert any(ImageChops.difference(strips[0], s).getbbox() for s in strips[1:]), \
            "the progress did not move"

        # Pause (the first play button) during the search: the search stops, and the button
        # clears the status line.
        game.click(WIDTH - 110, 30)
        cleared = wait_for(lambda: (lambda s: s if not strip_has_text(s) else None)(
            game.screenshot()), 5, "Pause to clear the status line")
        time.sleep(1.0)
        assert changed_squares(start, game.screenshot()) == {(1, 7), (4, 7)}, \
            "the computer moved although paused"
        assert changed_squares(start, cleared) == {(1, 7), (4, 7)}

        # Play again, and Q in the middle of the search ends the program at once.
        game.click(WIDTH - 110, 30)
        time.sleep(1.0)
        assert game.proc.poll() is None
        game.key("q")
        assert game.wait_exit(timeout=5) == 0, "Q did not end the program during the search"
    finally:
        game.close()


def title_box_showing(shot):
    """The title's translucent box darkens the centre of the window: compare the board just
    inside its left edge (x = 170) with the board just outside."""
    inside = outside = 0
    for y in range(180, 301, 10):
        inside += sum(shot.getpixel((176, y)))
        outside += sum(shot.getpixel((163, y)))
    return outside > 13 * 150 and inside < 0.8 * outside


def test_a_click_during_the_title_ends_it(binary, rundir):
    config = "RedPlayer = 0\nBluePlayer = 0\nGameInfo = no\nCameraType = 0\n"
    # Reference: the title left to run to its end turns the camera to Red's normal view.
    reference_game = Quendar(binary, rundir, config=config)
    try:
        wait_for(lambda: title_box_showing(reference_game.screenshot()), 10, "the title")
        shown = time.monotonic()
        wait_for(lambda: not title_box_showing(reference_game.screenshot()), 20,
                 "the end of the title")
        title_time = time.monotonic() - shown
        reference = reference_game.settle()
    finally:
        reference_game.close()

    game = Quendar(binary, rundir, config=config)
    try:
        wait_for(lambda: title_box_showing(game.screenshot()), 10, "the title")
        clicked = time.monotonic()
        game.click(WIDTH // 2, HEIGHT - 8, button=3)  # any button ends it
        wait_for(lambda: not title_box_showing(game.screenshot()), 2, "the box to go")
        gone_after = time.monotonic() - clicked
        assert gone_after < title_time / 2, \
            "the box went after %.2f s; the whole title lasts %.2f s" % (gone_after, title_time)
        after = game.settle()
        assert not changed_squares(reference, after), \
            "the camera did not turn to the chosen view"
    finally:
        game.close()


if __name__ == "__main__":
    run_tests([test_computer_answers_a_human_move,
               test_window_stays_responsive_while_the_computer_thinks,
               test_a_click_during_the_title_ends_it])
