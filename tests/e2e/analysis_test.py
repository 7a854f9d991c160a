"""The analysis board in the real window: with an engine that has written its lines and then
says nothing (as a strong engine deep in an iteration does), the panel still shows a new time
every second."""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from quendar_e2e import Menu, QuendarTestCase, main, wait_for  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
QUIET_ENGINE = "/usr/bin/python3 %s quiet" % os.path.join(HERE, "..", "engine",
                                                          "standin_engine.py")
# The information panel's box at 640 x 480, and the time at the right of its second row.
PANEL_BOX = (510, 90, 630, 310)
TIME_BOX = (590, 103, 630, 115)
SHOT = os.environ.get("QUENDAR_ANALYSIS_SHOT")  # where to keep a screenshot, if anywhere


class AnalysisPanel(QuendarTestCase):
    def test_the_time_moves_on_while_the_engine_is_silent(self):
        game = self.start("RedPlayer = 0\nBluePlayer = 1\nGameInfo = yes\n"
                          "Engine1 = %s\n" % QUIET_ENGINE,
                          env=dict(os.environ, QUENDAR_LOG_ANALYSIS="1"))
        game.start_game()
        before = game.screenshot()
        Menu(game).click("Main Menu", "Game", "Analyse")
        # The stand-in's three lines come at once, then it says nothing more.
        wait_for(lambda: "analysis 11 69" in game.stderr(), "the engine's lines", timeout=30)
        shot = game.wait_for_region_change(before, PANEL_BOX, "the lines in the panel")
        if SHOT:
            shot.save(SHOT)
        # Three new times in a row, each one soon after the one before (a second apart,
        # with room for a loaded machine).
        times = []
        last = shot.crop(TIME_BOX).tobytes()
        for _ in range(3):
            new = wait_for(lambda: (lambda s: s if s.crop(TIME_BOX).tobytes() != last else None)(
                game.screenshot()), "a new time in the panel", timeout=5)
            times.append(time.monotonic())
            last = new.crop(TIME_BOX).tobytes()
        print("panel times %.2f s apart" % ((times[-1] - times[0]) / 2), file=sys.stderr)


if __name__ == "__main__":
    main()
