"""A soak of the real window under Xvfb: bursts of random input (clicks of every button on the
board and drags, keys, Play/Pause, Back and Forward, and menu commands: both sides switched
between human and computer while searches run, the level, the book, the camera, display
options, resigning and offering a draw, New, and Open and Save as through a stand-in file
chooser that sometimes keeps its dialog open while the input goes on). After each burst the
game must still run and its menu must still open and close.

QUENDAR_SOAK_SECONDS sets how long it runs (15 s by default; the long test run gives it
minutes), QUENDAR_SOAK_SEED the random seed (printed, so that a failure can be replayed)."""

import os
import random
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from controls_test import StandInPath, temp_dir
from live_window_test import children
from quendar_e2e import (BACK_BUTTON, FORWARD_BUTTON, HEIGHT, PLAY_BUTTON, TWO_HUMANS, WIDTH,
                         Menu, Quendar, QuendarTestCase, main, piece_pixel, square_pixel,
                         wait_for)
from way_out_test import check_menu_opens, learn_menu

# Menu commands, as paths from the Main Menu. Full screen and Quit are left out (the window
# would leave the test's reach), and Save too: with a file name it runs no dialog, so the
# soak could not tell when the clicks are the window's again.
COMMANDS = [
    ("Game", "Red"), ("Game", "Blue"), ("Game", "Red"), ("Game", "Blue"),
    ("Game", "Level"), ("Game", "Book move"), ("Game", "Resign"), ("Game", "Offer draw"),
    ("Camera", "Normal Red"), ("Camera", "Normal Blue"), ("Camera", "Top Red"),
    ("Camera", "Top Blue"), ("Camera", "Normal Red"),
    ("Display", "Board texture"), ("Display", "Mirror effect"), ("Display", "Slide piece"),
    ("Display", "Game info"), ("Display", "Advanced settings", "Texture border"),
    ("File", "New"), ("File", "Open"), ("File", "Save as"), ("Help",),
]
DIALOG_COMMANDS = {"Open", "Save as"}
KEYS = ["Escape", "Escape", "space", "Return", "a", "x", "1", "BackSpace"]


def on_a_widget(x, y):
    """Points where the closed menu, the play buttons, the information panel or the status
    line lie: random board clicks keep off them, so that the soak knows the menu's state."""
    return y < 60 or y > HEIGHT - 25 or x > 500 or x < 5


class Soak:
    def __init__(self, binary, rundir, seed):
        self.random = random.Random(seed)
        self.bins = StandInPath()
        self.files = temp_dir("quendar-soak-")
        self.answer = os.path.join(self.files, "answer")
        self.delay = os.path.join(self.files, "delay")
        self.log = os.path.join(self.files, "chooser.log")
        self.write(self.answer, "")
        self.write(self.delay, "0")
        # The stand-in chooser: logs its call, may keep its dialog open for a while, then
        # answers with the prepared path (an empty answer is a cancel).
        script = os.path.join(self.bins.dir, "zenity")
        with open(script, "w") as f:
            f.write('#!/bin/sh\nanswer=$(/bin/cat "%s")\ndelay=$(/bin/cat "%s")\n'
                    'printf "%%s|" "$@" >> "%s"; echo >> "%s"\n/bin/sleep "$delay"\n'
                    '[ -n "$answer" ] || exit 1\nprintf "%%s\\n" "$answer"\n'
                    % (self.answer, self.delay, self.log, self.log))
        os.chmod(script, 0o755)
        os.mkdir(os.path.join(self.files, "folder"))
        config = TWO_HUMANS + "MaxDepth = 3\nBookMove = yes\n"
        self.game = Quendar(binary, rundir, config=config, env=self.bins.env())
        self.menu = Menu(self.game)
        self.calls = 0
        self.counts = {}

    @staticmethod
    def write(path, text):
        with open(path + ".tmp", "w") as f:
            f.write(text)
        os.replace(path + ".tmp", path)

    def count(self, what):
        self.counts[what] = self.counts.get(what, 0) + 1

    # ---- actions ----

    def board_click(self):
        r = self.random
        while True:
            square = (r.randrange(9), r.randrange(10))
            x, y = (piece_pixel if r.random() < 0.6 else square_pixel)(*square)
            x, y = x + r.randint(-6, 6), y + r.randint(-6, 6)
            if not on_a_widget(x, y):
                break
        button = r.choices([1, 3, 2], [70, 25, 5])[0]
        if r.random() < 0.15:  # a drag: press, move, release somewhere else
            x2, y2 = x + r.randint(-80, 80), y + r.randint(-80, 80)
            if on_a_widget(x2, y2):
                x2, y2 = x, y
            subprocess.run(["xdotool", "mousemove", "--window", self.game.window, str(x),
                            str(y), "mousedown", str(button), "mousemove", "--window",
                            self.game.window, str(x2), str(y2), "mouseup", str(button)],
                           capture_output=True)
            self.count("drag")
        else:
            self.game.move_mouse(x, y - 1)
            self.game.click(x, y, button=button)
            self.count("board click (button %d)" % button)

    def key(self):
        self.game.key(self.random.choice(KEYS))
        self.count("key")

    def button(self):
        self.game.click(*self.random.choice([PLAY_BUTTON, PLAY_BUTTON, BACK_BUTTON,
                                             FORWARD_BUTTON]))
        self.count("Play/Pause, Back or Forward")

    def command(self):
        path = self.random.choice(COMMANDS)
        labels = ["Main Menu"] + list(path)
        to_click = [label for label in labels[:-1] if label not in self.menu.open]
        dialog = path[-1] in DIALOG_COMMANDS
        if dialog:
            self.prepare_chooser()
        self.menu.click(*(to_click + [labels[-1]]))
        self.count("menu: " + " > ".join(path))
        if dialog:
            self.calls += 1
            # The window runs the chooser (after a search has unwound): until it closes,
            # clicks and keys are the dialog's; input goes on, the menu is left alone.
            wait_for(lambda: self.chooser_calls() >= self.calls, "the chooser", timeout=60)
            while children(self.game.proc.pid):
                self.random.choice([self.board_click, self.key, self.button])()
                self.count("input while a dialog is open")
            wait_for(lambda: not children(self.game.proc.pid), "the chooser to close")
        self.menu.click("Main Menu")  # closed again, out of the random clicks' way

    def chooser_calls(self):
        if not os.path.exists(self.log):
            return 0
        with open(self.log) as f:
            return len(f.read().splitlines())

    def prepare_chooser(self):
        r = self.random
        folder = os.path.join(self.files, "folder")
        self.write(self.answer, r.choice([
            "",  # cancel
            os.path.join(self.files, "soak%d.qdr" % r.randrange(3)),
            os.path.join(self.files, "missing", "x.qdr"),
            folder + "/",
            folder,
        ]))
        self.write(self.delay, r.choice(["0", "0", "0.5", "1.5"]))

    def burst(self, size):
        actions = [self.board_click] * 8 + [self.key] * 2 + [self.button] * 2 + \
            [self.command] * 3
        for _ in range(size):
            self.random.choice(actions)()
            time.sleep(self.random.random() * 0.1)  # a hand's pace, not a wait on the game

    def check(self, mask):
        wait_for(lambda: not children(self.game.proc.pid), "the chooser to close")
        if self.game.proc.poll() is not None:
            raise AssertionError("the game ended: %s" % self.game.stderr())
        check_menu_opens(self.game, mask, timeout=60)
        self.count("check: the menu opens and closes")

    def close(self):
        self.game.close()
        self.bins.close()
        shutil.rmtree(self.files, ignore_errors=True)


class WindowSoakTest(QuendarTestCase):
    def test_random_input_never_leaves_the_window_deaf(self):
        seconds = float(os.environ.get("QUENDAR_SOAK_SECONDS", "15"))
        seed = int(os.environ.get("QUENDAR_SOAK_SEED", str(random.randrange(1 << 30))))
        print("soak: %g s, seed %d" % (seconds, seed), flush=True)
        soak = Soak(self.binary, self.rundir, seed)
        self.addCleanup(soak.close)
        soak.game.start_game()
        mask = learn_menu(soak.game)
        started = time.monotonic()
        bursts = 0
        while time.monotonic() - started < seconds:
            soak.burst(12)
            soak.check(mask)
            bursts += 1
        print("soak: %d bursts in %.0f s, seed %d" % (bursts, time.monotonic() - started, seed))
        for what, n in sorted(soak.counts.items()):
            print("  %5d  %s" % (n, what))
        assert soak.game.stderr().strip() == "", soak.game.stderr()


if __name__ == "__main__":
    main()
