"""Nothing the player did is lost, on the real window under Xvfb with a stand-in file chooser:
a failed Open keeps the game, New, Open and Q keep a game with unsaved moves in
"previous.qdr", huge and endless files are answered at once, links planted in the folder
are not followed, and settings survive a faulty line and a read-only folder."""

import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from controls_test import StandInPath, temp_dir
from quendar_e2e import (TWO_HUMANS, Menu, Quendar, tests_of, changed_squares, main,
                         status_strip, wait_for)

RED_CANNON = ((1, 7), (4, 7))
BLUE_HORSE = ((7, 0), (6, 2))


def text_width(shot):
    """How far to the right the status line's text reaches (0 for no text)."""
    strip = status_strip(shot)
    width, height = strip.size
    pixels = strip.load()
    for x in range(width - 1, -1, -1):
        if any(max(pixels[x, y]) > 150 for y in range(height)):
            return x + 1
    return 0


def wait_for_status(game, test, what, timeout=20):
    """Waits until the status line's text satisfies `test` (given its width); returns the
    screenshot and how long it took."""
    start = time.monotonic()
    deadline = start + timeout
    while time.monotonic() < deadline:
        shot = game.screenshot()
        if test(text_width(shot)):
            return shot, time.monotonic() - start
        time.sleep(0.02)
    raise AssertionError("timed out waiting for " + what)


class Session:
    """The game with both sides human, a stand-in chooser that answers with a prepared path,
    and a folder for the files a test opens and saves."""

    def __init__(self, binary, rundir, config=TWO_HUMANS, prepare=None):
        self.bins = StandInPath()
        self.files = temp_dir("quendar-safety-")
        self.answer = os.path.join(self.files, "answer")
        self.log = os.path.join(self.files, "chooser.log")
        self.bins.chooser(self.answer, self.log)
        self.game = Quendar(binary, rundir, config=config, env=self.bins.env(), prepare=prepare)
        self.menu = Menu(self.game)
        self.calls = 0

    def choose(self, path):
        with open(self.answer, "w") as f:
            f.write(path + "\n")

    def command(self, *labels):
        """Clicks menu rows, the last of them Open or Save as, and waits until the chooser
        has run."""
        self.menu.click(*labels)
        self.calls += 1
        wait_for(lambda: os.path.exists(self.log) and
                 len(open(self.log).read().splitlines()) >= self.calls, "the chooser")

    def play_two_moves(self):
        start = self.game.settle()
        for move in (RED_CANNON, BLUE_HORSE):
            self.game.move(*move)
            self.game.settle()
        shot = self.game.settle()
        assert changed_squares(start, shot) == set(RED_CANNON + BLUE_HORSE)
        return shot

    def close(self):
        self.game.close()
        self.bins.close()
        shutil.rmtree(self.files, ignore_errors=True)


def test_a_failed_open_keeps_the_game_and_save_as_writes_it(binary, rundir):
    s = Session(binary, rundir)
    try:
        s.game.start_game()
        played = s.play_two_moves()
        assert text_width(played) == 0
        notes = os.path.join(s.files, "notes.txt")
        with open(notes, "w") as f:
            f.write("Shopping list\nbread, tea\n")
        sparse = os.path.join(s.files, "huge.qdr")
        with open(sparse, "wb") as f:
            f.truncate(1 << 30)
        s.menu.click("Main Menu", "File")
        # A text file, /dev/zero and a 1 GiB file of zero bytes: each is answered with an
        # error on the status line, and the board keeps the game.
        for path in (notes, "/dev/zero", sparse):
            before = text_width(s.game.screenshot())
            s.choose(path)
            s.command("Open")
            shot, seconds = wait_for_status(s.game, lambda w: w > 0 and w != before,
                                            "the answer to " + path)
            print("opening %s: answered %.2f s after the chooser ran" % (path, seconds))
            assert changed_squares(played, s.game.settle()) == set(), path
        assert not os.path.exists(os.path.join(s.game.workdir, "previous.qdr"))

        # Save as writes the game that was kept.
        kept = os.path.join(s.files, "kept.qdr")
        s.choose(kept)
        s.command("Save as")
        wait_for(lambda: os.path.exists(kept) and open(kept, "rb").read() == b"B7E7\tH0G2\n",
                 "the saved game")
    finally:
        s.close()


def test_new_and_open_keep_a_game_with_unsaved_moves(binary, rundir):
    s = Session(binary, rundir)
    previous = None
    try:
        start = s.game.start_game()
        previous = os.path.join(s.game.workdir, "previous.qdr")
        played = s.play_two_moves()
        s.menu.click("Main Menu", "File", "New")
        wait_for(lambda: os.path.exists(previous), "previous.qdr")
        with open(previous, "rb") as f:
            assert f.read() == b"B7E7\tH0G2\n"
        fresh = s.game.settle()
        assert changed_squares(start, fresh) == set()
        kept_width = text_width(fresh)
        assert kept_width > 0, "New did not say where the game went"

        # Open it again: the game is back. Nothing was played since New, so nothing is kept
        # and the status line has only Open's own message.
        s.choose(previous)
        s.command("Open")
        back = s.game.settle()
        assert changed_squares(played, back) == set()
        plain_width = text_width(back)
        assert plain_width > 0

        # A move, then Open of the same file: the game with the move is kept first, and the
        # status line says both, so its text reaches further than Open's alone.
        s.menu.click("Main Menu")
        s.game.move((7, 9), (6, 7))
        s.game.settle()
        s.menu.click("Main Menu")
        s.command("Open")
        wait_for(lambda: open(previous, "rb").read() == b"B7E7\tH0G2\nH9G7\t",
                 "the game with the new move in previous.qdr")
        shot, _ = wait_for_status(s.game, lambda w: w > plain_width, "the joined message")
        assert changed_squares(played, s.game.settle()) == set()
    finally:
        s.close()


def test_q_keeps_a_game_with_unsaved_moves(binary, rundir):
    game = Quendar(binary, rundir, config=TWO_HUMANS)
    try:
        game.start_game()
        game.move(*RED_CANNON)
        game.settle()
        game.key("q")
        assert game.wait_exit() == 0, "Q did not end the game"
        assert game.read("previous.qdr") == "B7E7\t"
        assert game.read("quendar.cfg") == TWO_HUMANS, "Q must not write the settings"
    finally:
        game.close()


FAULTY = ("; mine\nRedPlayer = 0\nBluePlayer = 0 ; two humans\nMaxDepth = 6\n"
          "CameraType = 2\nSlidePiece = yes\nBroken =\n")


def test_a_faulty_last_line_keeps_every_other_value(binary, rundir):
    game = Quendar(binary, rundir, config=FAULTY)
    try:
        game.start_game()
        # The defaults are in use (level 4): the next level, 5, goes into its own line only.
        Menu(game).click("Main Menu", "Game", "Level")
        expected = FAULTY.replace("MaxDepth = 6", "MaxDepth = 5")
        wait_for(lambda: game.read("quendar.cfg") == expected, "MaxDepth = 5 alone")
    finally:
        game.close()


def test_named_pipes_in_place_of_the_files_read_at_start_are_refused(binary, rundir):
    """Named pipes nobody writes to as the settings, the opening book and a picture: each is
    refused at once (opening one would wait for ever), the window opens and says that the
    settings could not be loaded, and the game plays with the defaults (Blue the computer)."""
    def plant(work):
        for name in ("quendar.cfg", "books.dat", os.path.join("gfx", "board.TGA")):
            path = os.path.join(work, name)
            if os.path.exists(path):
                os.remove(path)
            os.mkfifo(path)

    game = Quendar(binary, rundir, config=None, prepare=plant)
    try:
        start = game.start_game()
        assert text_width(start) > 0  # "Config file loading error."
        game.move(*RED_CANNON)
        wait_for(lambda: changed_squares(start, game.screenshot()) - set(RED_CANNON),
                 "the computer's answer", timeout=120)
    finally:
        game.close()


def test_what_killed_saves_left_is_removed_or_reported_at_start(binary, rundir):
    """Temporary files of saves killed part way go at the next start; a copy of a file's
    earlier contents left by a killed in-place write stays, and the status line names it."""
    def plant(work):
        for name, text in (("quendar.cfg.new-Ab12Cd", "Red"), ("previous.qdr.new-Zz0000", ""),
                           ("previous.qdr", "B7E7\tH0"),
                           ("previous.qdr.old-Qw3456", "B7E7\tH0G2\n"),
                           ("notes.qdr.new-Ab12Cd", "not the game's")):
            with open(os.path.join(work, name), "w") as f:
                f.write(text)

    game = Quendar(binary, rundir, config=TWO_HUMANS, prepare=plant)
    try:
        start = game.start_game()
        names = set(os.listdir(game.workdir))
        assert "quendar.cfg.new-Ab12Cd" not in names and "previous.qdr.new-Zz0000" not in names
        assert {"previous.qdr", "previous.qdr.old-Qw3456", "notes.qdr.new-Ab12Cd"} <= names
        assert text_width(start) > 300  # the report, with both names
    finally:
        game.close()


def make_read_only(path):
    """Makes a folder or file read-only: a read-only bind mount when running as root (root
    writes anywhere else), its permission bits otherwise. Returns the undo."""
    if os.geteuid() == 0:
        subprocess.run(["mount", "--bind", path, path], check=True)
        subprocess.run(["mount", "-o", "remount,bind,ro", path, path], check=True)
        return lambda: subprocess.run(["umount", "-l", path], check=True)
    mode = os.stat(path).st_mode & 0o7777
    os.chmod(path, mode & ~0o222)
    return lambda: os.chmod(path, mode)


def test_a_read_only_folder_shows_the_settings_message(binary, rundir):
    undo = []

    def lock(work):
        # Before the game starts, so that its working folder is the read-only one.
        undo.append(make_read_only(work))

    try:
        game = Quendar(binary, rundir, config=TWO_HUMANS, prepare=lock)
    except BaseException:
        for u in undo:
            u()
        raise
    try:
        start = game.start_game()
        assert text_width(start) == 0
        Menu(game).click("Main Menu", "Game", "Level")
        wait_for_status(game, lambda w: w > 0, "the settings message")
        assert game.read("quendar.cfg") == TWO_HUMANS
    finally:
        # The game's working folder must be free before the mount can go.
        if game.proc.poll() is None:
            game.proc.kill()
            game.proc.wait()
        for u in undo:
            u()
        game.close()


def test_save_over_a_read_only_file_is_refused_and_a_mode_is_kept(binary, rundir):
    s = Session(binary, rundir)
    undo = []
    try:
        s.game.start_game()
        s.game.move(*RED_CANNON)
        played = s.game.settle()
        assert text_width(played) == 0
        locked = os.path.join(s.files, "locked.qdr")
        private = os.path.join(s.files, "private.qdr")
        for path in (locked, private):
            with open(path, "wb") as f:
                f.write(b"H7E7\t")
        os.chmod(private, 0o640)
        os.chmod(locked, 0o444)
        undo.append(make_read_only(locked))

        s.choose(locked)
        s.menu.click("Main Menu", "File")
        s.command("Save as")
        wait_for_status(s.game, lambda w: w > 0, "the refusal")
        with open(locked, "rb") as f:
            assert f.read() == b"H7E7\t"

        s.choose(private)
        s.command("Save as")
        wait_for(lambda: open(private, "rb").read() == b"B7E7\t", "the saved game")
        assert os.stat(private).st_mode & 0o7777 == 0o640
        assert sorted(os.listdir(s.files)) == ["answer", "chooser.log", "locked.qdr",
                                               "private.qdr"]
    finally:
        for u in undo:
            u()
        s.close()


def test_planted_links_are_not_followed_and_a_linked_config_stays_a_link(binary, rundir):
    elsewhere = temp_dir("quendar-elsewhere-")
    victim = os.path.join(elsewhere, "victim.txt")
    with open(victim, "w") as f:
        f.write("precious\n")
    # The settings live elsewhere; the working folder holds a link to them.
    real_config = os.path.join(elsewhere, "real.cfg")
    with open(real_config, "w") as f:
        f.write(TWO_HUMANS + "MaxDepth = 4\n")
    saved = os.path.join(elsewhere, "game.qdr")
    os.symlink(victim, saved + ".part")

    def plant(work):
        os.symlink(real_config, os.path.join(work, "quendar.cfg"))
        os.symlink(victim, os.path.join(work, "temp.cfg"))

    s = Session(binary, rundir, config=None, prepare=plant)
    try:
        work = s.game.workdir
        s.game.start_game()
        s.game.move(*RED_CANNON)
        s.game.settle()
        s.choose(saved)
        s.command("Main Menu", "File", "Save as")
        wait_for(lambda: os.path.exists(saved), "the saved game")
        s.menu.click("File", "Game", "Level")
        wait_for(lambda: "MaxDepth = 5" in open(real_config).read(), "the linked settings")
        with open(victim) as f:
            assert f.read() == "precious\n"
        assert os.path.islink(os.path.join(work, "quendar.cfg"))
        assert os.path.islink(os.path.join(work, "temp.cfg"))
        assert os.path.islink(saved + ".part")
        assert not os.path.islink(saved)
        with open(saved, "rb") as f:
            assert f.read() == b"B7E7\t"
    finally:
        s.close()
        shutil.rmtree(elsewhere, ignore_errors=True)


SafetyTest = tests_of(globals(), "SafetyTest")


if __name__ == "__main__":
    main()
