"""Games on a clock in the real window: two computers at level 8 on a short clock finish
without losing on time, and a human who does not move loses on time (not while paused)."""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from quendar_e2e import (PLAY_BUTTON, TWO_HUMANS, QuendarTestCase, main,  # noqa: E402
                         stays)

RESULT = re.compile(r"wins|lost on time|^Draw|accepts the draw")


def env(clock):
    # The test-only clock: "initial+increment" in milliseconds.
    return dict(os.environ, QUENDAR_LOG_MESSAGES="1", QUENDAR_TEST_CLOCK=clock)


def clock_readings(game):
    return [tuple(int(v) for v in line.split()[1:]) for line in game.stderr().splitlines()
            if line.startswith("clocks: ")]


class ClockTest(QuendarTestCase):

    def test_two_computers_at_level_8_keep_within_their_clocks(self):
        config = ("RedPlayer = 1\nBluePlayer = 1\nMaxDepth = 8\nBookMove = no\n"
                  "SlidePiece = no\nGameInfo = no\n")
        game = self.start(config=config, env=env("18000+100"))
        game.start_game()
        game.click(*PLAY_BUTTON)
        result = game.wait_for_message(lambda m: RESULT.search(m), "the end of the game",
                                       timeout=400)
        self.assertNotIn("lost on time", result)
        readings = clock_readings(game)
        self.assertGreater(len(readings), 10, "too few moves: %r" % result)
        for red, blue in readings:
            self.assertGreater(red, 0)
            self.assertGreater(blue, 0)
        # The clocks were used: some of each side's time went on thinking.
        self.assertLess(min(r[0] for r in readings), 18000)
        self.assertLess(min(r[1] for r in readings), 18000)

    def test_a_human_who_does_not_move_loses_on_time(self):
        game = self.start(config=TWO_HUMANS + "GameInfo = no\n", env=env("3000+0"))
        game.start_game()
        # Paused at once, the clock stands: longer than the whole time, no flag falls.
        game.click(*PLAY_BUTTON)
        stays(lambda: not any("lost on time" in m for m in game.messages()), 4.0,
              "the clock ran while the game was paused")
        game.click(*PLAY_BUTTON)  # on again: Red's three seconds run out
        game.wait_for_message("Red lost on time", "Red's flag to fall", timeout=30)
        # The game is over: a click on a piece picks nothing up, Blue never gets to move.
        count = len(game.messages())
        game.click_piece(1, 7)
        stays(lambda: len(game.messages()) == count, 1.0, "the game went on")


if __name__ == "__main__":
    main()
