"""Two humans play with the mouse: moves with two clicks, picks put back, refused moves."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from PIL import ImageChops
from quendar_e2e import (TWO_HUMANS, Quendar, tests_of, changed_squares, main,
                         square_pixel, stays, status_strip)


def test_two_humans_play_opening_moves(binary, rundir):
    game = Quendar(binary, rundir, config=TWO_HUMANS)
    try:
        before = game.start_game()
        # Red cannon to the centre, Blue horse out, Red horse out, Blue cannon to the centre.
        for move in (((1, 7), (4, 7)), ((1, 0), (2, 2)), ((7, 9), (6, 7)), ((7, 2), (4, 2))):
            game.move(*move)
            after = game.settle()
            assert changed_squares(before, after) == set(move), \
                "move %s changed %s" % (move, sorted(changed_squares(before, after)))
            before = after
    finally:
        game.close()


def test_pick_put_back(binary, rundir):
    """A second left press on the piece's own square, or a right press anywhere, puts the
    held piece back and leaves the board as it was."""
    game = Quendar(binary, rundir, config=TWO_HUMANS)
    try:
        start = game.start_game()
        for cancel in ("same square", "right button"):
            game.click_piece(2, 9)  # Red elephant
            held = game.settle(since=start)
            assert (2, 9) in changed_squares(start, held), "the elephant was not picked up"
            if cancel == "same square":
                game.click_piece(2, 9)
            else:
                game.move_mouse(*square_pixel(4, 7))
                game.click(*square_pixel(4, 7), button=3)
            after = game.settle(since=held)
            assert not changed_squares(start, after), "%s: %s changed" % (
                cancel, sorted(changed_squares(start, after)))
        # The piece can still be moved afterwards.
        game.move((2, 9), (4, 7))
        assert changed_squares(start, game.settle()) == {(2, 9), (4, 7)}
    finally:
        game.close()


def test_refused_loop_move_is_explained(binary, rundir):
    """Both horses going out and back twice: the ninth half-move, Red's horse going out for
    the third time, is refused; the reason shows on the status line and the horse stays."""
    game = Quendar(binary, rundir, config=TWO_HUMANS)
    try:
        shot = game.start_game()
        red_out, blue_out = ((1, 9), (2, 7)), ((1, 0), (2, 2))
        for _ in range(2):
            for move in (red_out, blue_out, red_out[::-1], blue_out[::-1]):
                game.move(*move)
                shot = game.settle()
        strip_before = status_strip(shot)
        game.move(*red_out)
        refused = game.settle()
        assert not changed_squares(shot, refused), \
            "the refused move changed %s" % sorted(changed_squares(shot, refused))
        strip = status_strip(refused)
        assert ImageChops.difference(strip, strip_before).getbbox(), "no message was shown"
        assert max(p[0] for p in strip.getdata()) > 200, "the message is not drawn in white"
        # The horse can still take another way out.
        game.move((1, 9), (0, 7))
        assert changed_squares(refused, game.settle()) == {(1, 9), (0, 7)}
    finally:
        game.close()


def test_capture_removes_the_taken_piece(binary, rundir):
    """Red's cannon jumps Blue's cannon and takes the horse behind it; Blue then cannot pick
    anything up on that square, since the piece there is Red's."""
    game = Quendar(binary, rundir, config=TWO_HUMANS)
    try:
        start = game.start_game()
        game.move((1, 7), (1, 0))
        taken = game.settle()
        assert changed_squares(start, taken) == {(1, 7), (1, 0)}
        game.click_piece(1, 0)  # Blue to move: a press on Red's cannon picks nothing up
        stays(lambda: not changed_squares(taken, game.screenshot()), 1.0,
              "a press on the other side's piece changed the board")
        game.move((0, 0), (1, 0))  # Blue's chariot takes the cannon back
        assert changed_squares(taken, game.settle()) == {(0, 0), (1, 0)}
    finally:
        game.close()


def test_q_quits_without_saving(binary, rundir):
    config = TWO_HUMANS + "CameraType = 0\n"
    game = Quendar(binary, rundir, config=config)
    try:
        game.start_game()
        game.key("q")
        assert game.wait_exit() == 0, "Q did not end the game"
        assert game.read("quendar.cfg") == config, "Q must not write the settings"
        assert not os.path.exists(os.path.join(game.workdir, "temp.cfg"))
    finally:
        game.close()


HumanMovesTest = tests_of(globals(), "HumanMovesTest")


if __name__ == "__main__":
    main()
