"""The game as a desktop program under a real window manager (Debian's openbox on the private
X server): closing the window by any route the desktop offers, or ending the program with the
signals of a logout, does what Quit does; the file chooser opens where the kept games are."""

import os
import shutil
import signal
import stat
import subprocess
import tempfile

from PIL import Image

from quendar_e2e import (TWO_HUMANS, Menu, QuendarTestCase, main, start_window_manager,
                         wait_for)

RED_CANNON = ((1, 7), (4, 7))
# A save rewrites every setting line and drops a comment behind its value, so the comment
# shows whether the settings were saved.
CONFIG = ("; mine\nRedPlayer = 0\nBluePlayer = 0\nSlidePiece = yes ; slide the pieces\n")
SAVED_CONFIG = "; mine\nRedPlayer = 0\nBluePlayer = 0\nSlidePiece = yes\n"
# Blue thinks at the deepest level without its book: a long search follows Red's move.
SEARCHING_CONFIG = ("RedPlayer = 0\nBluePlayer = 1\nMaxDepth = 8\nBookMove = no\n"
                    "SlidePiece = yes ; slide the pieces\n")


def close_button(game):
    # What the close button does: the window manager asks the window to close.
    subprocess.run(["wmctrl", "-i", "-c", hex(int(game.window))], check=True)


def alt_f4(game):
    # A real key press through the X server, which the window manager takes.
    subprocess.run(["xdotool", "key", "alt+F4"], check=True)


ROUTES = [
    ("close button", close_button),
    ("Alt+F4", alt_f4),
    ("SIGTERM", lambda game: game.proc.send_signal(signal.SIGTERM)),
    ("SIGHUP", lambda game: game.proc.send_signal(signal.SIGHUP)),
]


class ClosingTest(QuendarTestCase):
    def setUp(self):
        start_window_manager(self)

    def test_every_route_keeps_the_game_and_the_settings(self):
        for name, close in ROUTES:
            with self.subTest(route=name):
                game = self.start(config=CONFIG)
                game.start_game()
                game.move(*RED_CANNON)
                game.settle()
                close(game)
                self.assertEqual(game.wait_exit(timeout=20), 0, name + " did not end the game")
                self.assertEqual(game.read("previous.qdr"), "B7E7\t")
                self.assertEqual(game.read("quendar.cfg"), SAVED_CONFIG)
                game.close()

    def test_closing_during_a_search_keeps_the_real_game(self):
        for name, close in ROUTES[0:3:2]:
            with self.subTest(route=name):
                game = self.start(config=SEARCHING_CONFIG)
                game.start_game()
                before = game.screenshot()
                game.move(*RED_CANNON)
                # The search has started once the status line shows its progress.
                game.wait_for_region_change(before, (0, 460, 640, 480), "the search's progress")
                close(game)
                self.assertEqual(game.wait_exit(timeout=20), 0, name + " did not end the game")
                # Red's move only: the search's trial moves never reach the file.
                self.assertEqual(game.read("previous.qdr"), "B7E7\t")
                self.assertNotIn("slide the pieces", game.read("quendar.cfg"))
                game.close()


def window_property(window, name):
    """The values of a window's 32-bit property as xprop gives them, as a list of integers."""
    out = subprocess.run(["xprop", "-id", str(window), "-notype", name, "32c"], check=True,
                         capture_output=True, text=True).stdout
    values = out.split("=", 1)[1] if "=" in out else ""
    return [int(v) for v in values.replace("\n", " ").replace(",", " ").split()]


class IdentityTest(QuendarTestCase):
    def test_the_desktop_knows_the_window_its_program_and_its_icon(self):
        start_window_manager(self)
        game = self.start(config=TWO_HUMANS)
        game.wait_for_first_frame()
        window = game.window
        out = subprocess.run(["xprop", "-id", window, "WM_CLASS"], check=True,
                             capture_output=True, text=True).stdout
        self.assertEqual(out.strip(), 'WM_CLASS(STRING) = "quendar", "Quendar"')
        self.assertEqual(window_property(window, "_NET_WM_PID"), [game.proc.pid])
        # The menu entry names the same class.
        entry = os.path.join(os.path.dirname(__file__), "..", "..", "packaging",
                             "org.quendar.Quendar.desktop")
        self.assertIn("StartupWMClass=Quendar\n", open(entry).read())

        # The icon: each shipped size in turn, pixel for pixel the picture in ARGB.
        icon = window_property(window, "_NET_WM_ICON")
        offset = 0
        for size in (48, 128, 256):
            self.assertEqual(icon[offset:offset + 2], [size, size])
            picture = Image.open(os.path.join(game.workdir, "icons",
                                              "quendar-%d.png" % size)).convert("RGBA")
            expected = [a << 24 | r << 16 | g << 8 | b for r, g, b, a in picture.getdata()]
            self.assertEqual(icon[offset + 2:offset + 2 + size * size], expected)
            offset += 2 + size * size
        self.assertEqual(offset, len(icon))


class KeptGamesTest(QuendarTestCase):
    def test_open_starts_in_the_folder_of_the_kept_games(self):
        # A stand-in file chooser on the game's PATH logs its arguments and cancels.
        bindir = tempfile.mkdtemp(prefix="quendar-bin-")
        self.addCleanup(shutil.rmtree, bindir, True)
        log = os.path.join(bindir, "log")
        chooser = os.path.join(bindir, "zenity")
        with open(chooser, "w") as f:
            f.write('#!/bin/sh\nprintf "%%s|" "$@" >> "%s"; echo >> "%s"\nexit 1\n' % (log, log))
        os.chmod(chooser, stat.S_IRWXU)
        game = self.start(config=TWO_HUMANS, env=dict(os.environ, PATH=bindir))
        game.start_game()
        game.move(*RED_CANNON)
        game.settle()
        menu = Menu(game)
        menu.click("Main Menu", "File", "New")
        wait_for(lambda: os.path.exists(os.path.join(game.workdir, "previous.qdr")),
                 "the game to be kept")
        menu.click("Open")
        calls = wait_for(lambda: os.path.exists(log) and open(log).read().splitlines(),
                         "the file chooser")
        folder = os.path.realpath(game.workdir) + "/"
        self.assertIn("--filename=" + folder, calls[0].split("|"))


if __name__ == "__main__":
    main()
