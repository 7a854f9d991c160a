"""The controls of the real game under Xvfb, driven with real mouse events: the menu and its
options, both players human through the menu, saving and loading through the file chooser
(a stand-in program on PATH, and once the real zenity), Back and Forward, Pause during a
search, the Game Info panel, and Help through the document opener."""

import atexit
import os
import shutil
import stat
import subprocess
import tempfile
import time

from quendar_e2e import (HEIGHT, TWO_HUMANS, WIDTH, Quendar, changed_squares, run,
                         run_tests, status_strip)

FULL_CONFIG = """; Quendar settings
RedPlayer = 0
BluePlayer = 1
MaxDepth = 4
BookMove = yes
CameraType = 0
FullScreen = no
BoardTexture = yes
MirrorEffect = no
SlidePiece = yes
GameInfo = yes
LinearMapping = yes
TextureBorder = no
"""

# The menu, as the game builds it: (label, children).
MENU = ("Main Menu", [
    ("File", [("New", []), ("Open", []), ("Save", []), ("Save as", []), ("Quit", [])]),
    ("Game", [("Red", []), ("Blue", []), ("Level", []), ("Book move", [])]),
    ("Camera", [("Normal Red", []), ("Normal Blue", []), ("Top Red", []), ("Top Blue", [])]),
    ("Display", [("Full screen", []), ("Board texture", []), ("Mirror effect", []),
                 ("Slide piece", []), ("Game info", []),
                 ("Advanced settings", [("Linear mapping", []), ("Texture border", [])])]),
    ("Help", []),
])

PLAY_BUTTON = (530, 35)
BACK_BUTTON = (570, 35)
FORWARD_BUTTON = (610, 35)
GAME_INFO_TITLE = (540, 80)


class Menu:
    """Clicks menu rows by their labels, keeping track of which sub-lists are open, as the
    game lays them out: rows of 20 pixels from 10 pixels below the top, 12 pixels of indent
    per level."""

    def __init__(self, game):
        self.game = game
        self.open = set()

    def _rows(self):
        rows = []

        def walk(item, depth):
            rows.append((item[0], depth))
            if item[0] in self.open:
                for child in item[1]:
                    walk(child, depth + 1)

        walk(MENU, 0)
        return rows

    def click(self, *labels):
        for label in labels:
            for index, (name, depth) in enumerate(self._rows()):
                if name == label:
                    self.game.click(10 + 12 * depth + 20, 20 + 20 * index)
                    time.sleep(0.3)
                    break
            else:
                raise AssertionError("menu row %r is not visible" % label)
            if label in self.open:
                self.open.discard(label)
            elif any(label == item[0] and item[1] for item in _all_items(MENU)):
                self.open.add(label)


def _all_items(item):
    yield item
    for child in item[1]:
        yield from _all_items(child)


def config_value(game, key):
    for line in game.read("quendar.cfg").splitlines():
        if line.split("=")[0].strip() == key:
            return line.split("=", 1)[1].strip()
    return None


def wait_for(predicate, what, timeout=10):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if predicate():
            return
        time.sleep(0.1)
    raise AssertionError("timed out waiting for " + what)


def has_text(strip):
    """Whether the status strip shows any text (light pixels)."""
    return any(max(p) > 150 for p in strip.getdata())


def window_geometry(game):
    out = run(["xdotool", "getwindowgeometry", game.window])
    pos = out.split("Position:")[1].split()[0]
    size = out.split("Geometry:")[1].split()[0]
    x, y = (int(v) for v in pos.split(","))
    w, h = (int(v) for v in size.split("x"))
    return x, y, w, h


def temp_dir(prefix):
    """A temporary directory that is removed when the script ends, even after a failure."""
    path = tempfile.mkdtemp(prefix=prefix)
    atexit.register(shutil.rmtree, path, True)
    return path


def install_program(bindir, name, body):
    path = os.path.join(bindir, name)
    with open(path, "w") as f:
        f.write("#!/bin/sh\n" + body + "\n")
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR | stat.S_IXGRP | stat.S_IXOTH)


class StandInPath:
    """A directory of stand-in programs that is the whole PATH of a game started with
    `env()`; this script keeps its own PATH for the tools it drives the game with."""

    def __init__(self):
        self.dir = temp_dir("quendar-bin-")

    def env(self):
        return dict(os.environ, PATH=self.dir)

    def chooser(self, answer_file, log_file):
        # Logs each call's arguments on one line, then prints the prepared answer; an empty
        # answer is a cancel (exit status 1).
        install_program(self.dir, "zenity",
                        'printf "%%s|" "$@" >> "%s"; echo >> "%s"\n'
                        '[ -s "%s" ] || exit 1\n/bin/cat "%s"'
                        % (log_file, log_file, answer_file, answer_file))

    def close(self):
        shutil.rmtree(self.dir, ignore_errors=True)


def test_menu_options_reach_the_settings_and_the_screen(binary, rundir):
    game = Quendar(binary, rundir, config=FULL_CONFIG)
    try:
        before = game.start_game()
        menu = Menu(game)
        menu.click("Main Menu", "Camera", "Top Blue")
        wait_for(lambda: config_value(game, "CameraType") == "3", "CameraType = 3")
        menu.click("Camera", "Game", "Level")
        wait_for(lambda: config_value(game, "MaxDepth") == "5", "MaxDepth = 5")
        menu.click("Game", "Display", "Full screen")
        wait_for(lambda: window_geometry(game)[2:] == (1024, 768), "full screen")
        assert config_value(game, "FullScreen") == "yes"
        # Without a window manager freeglut leaves the full-screen window shifted off the
        # screen's corner; put it where a window manager would, so that the menu is in reach.
        run(["xdotool", "windowmove", "--sync", game.window, "0", "0"])
        menu.click("Full screen")
        # Back to 640 x 480, centred on the 1024 x 768 screen.
        wait_for(lambda: window_geometry(game) == (192, 144, 640, 480), "window centred")
        assert config_value(game, "FullScreen") == "no"
        menu.click("Main Menu")
        after = game.settle()
        # Seen from above with Blue at the bottom, the board looks different almost everywhere.
        assert len(changed_squares(before, after)) > 40
    finally:
        game.close()


def test_game_info_toggle_is_saved(binary, rundir):
    game = Quendar(binary, rundir, config=FULL_CONFIG)
    try:
        game.start_game()
        shown = game.screenshot()
        game.click(*GAME_INFO_TITLE)
        wait_for(lambda: config_value(game, "GameInfo") == "no", "GameInfo = no")
        hidden = game.screenshot()
        # The box under the title is gone.
        box = (515, 100, 625, 300)
        assert shown.crop(box).tobytes() != hidden.crop(box).tobytes()
        menu = Menu(game)
        menu.click("Main Menu", "Display", "Game info")
        wait_for(lambda: config_value(game, "GameInfo") == "yes", "GameInfo = yes")
    finally:
        game.close()


def test_blue_switched_to_human_and_both_sides_played(binary, rundir):
    game = Quendar(binary, rundir, config=FULL_CONFIG)
    try:
        start = game.start_game()
        menu = Menu(game)
        menu.click("Main Menu", "Game", "Blue")
        wait_for(lambda: config_value(game, "BluePlayer") == "0", "BluePlayer = 0")
        menu.click("Main Menu")  # close the menu again
        game.click(*PLAY_BUTTON)  # the switch paused the game
        time.sleep(0.3)
        game.move((1, 7), (4, 7))
        after_red = game.settle()
        assert changed_squares(start, after_red) == {(1, 7), (4, 7)}
        game.move((7, 0), (6, 2))
        after_blue = game.settle()
        assert changed_squares(after_red, after_blue) == {(7, 0), (6, 2)}
    finally:
        game.close()


def test_save_back_forward_new_open_and_continue(binary, rundir):
    bins = StandInPath()
    files = temp_dir("quendar-saves-")
    answer = os.path.join(files, "answer")
    log = os.path.join(files, "chooser.log")
    bins.chooser(answer, log)
    home = temp_dir("quendar-home-")
    game = Quendar(binary, rundir, config=TWO_HUMANS, env=dict(bins.env(), HOME=home))
    try:
        start = game.start_game()
        game.move((1, 7), (4, 7))
        game.settle()
        game.move((7, 0), (6, 2))
        two_moves = game.settle()

        # Save with no file name yet asks for one. Cancelled, nothing is written and the next
        # Save asks again; a name without extension gets ".qdr".
        open(answer, "w").close()
        menu = Menu(game)
        menu.click("Main Menu", "File", "Save")
        wait_for(lambda: os.path.exists(log), "the chooser")
        time.sleep(0.5)  # let the cancelled chooser finish before preparing the next answer
        with open(answer, "w") as f:
            f.write(os.path.join(files, "first") + "\n")
        menu.click("Save")
        saved = os.path.join(files, "first.qdr")
        wait_for(lambda: os.path.exists(saved), "the saved file")
        time.sleep(0.3)
        with open(saved, "rb") as f:
            assert f.read() == b"B7E7\tH0G2\n"
        # The chooser is titled and opens in the home folder before the first choice.
        save_call = ("--file-selection|--title=Save the game|--save|--confirm-overwrite|"
                     "--filename=%s/|--file-filter=Quendar save file | *.qdr|" % home)
        with open(log) as f:
            assert f.read().splitlines() == [save_call, save_call]
        assert sorted(os.listdir(files)) == ["answer", "chooser.log", "first.qdr"]

        # Back takes Blue's move back, Forward plays it again.
        game.click(*BACK_BUTTON)
        back = game.settle()
        assert changed_squares(two_moves, back) == {(7, 0), (6, 2)}
        game.click(*FORWARD_BUTTON)
        forward = game.settle()
        assert changed_squares(two_moves, forward) == set()

        # New, then Open the saved game, then play on and Save without a dialog.
        menu.click("New")
        fresh = game.settle()
        assert changed_squares(start, fresh) == set()
        with open(answer, "w") as f:
            f.write(saved + "\n")
        menu.click("Open")
        loaded = game.settle()
        assert changed_squares(two_moves, loaded) == set()
        menu.click("Main Menu")
        game.move((7, 9), (6, 7))
        game.settle()
        menu.click("Main Menu", "Save")
        wait_for(lambda: open(saved, "rb").read() == b"B7E7\tH0G2\nH9G7\t", "the second save")
        with open(log) as f:
            calls = f.read().splitlines()
        # Open starts where the game was saved.
        assert len(calls) == 3 and calls[2] == (
            "--file-selection|--title=Open a saved game|--filename=%s/|"
            "--file-filter=Quendar save file | *.qdr|" % files), calls
    finally:
        game.close()
        bins.close()
        shutil.rmtree(files, ignore_errors=True)


def test_save_as_through_the_real_zenity(binary, rundir):
    if not shutil.which("zenity"):
        raise AssertionError("zenity is not installed (run scripts/install-deps.sh)")
    files = temp_dir("quendar-zenity-")
    game = Quendar(binary, rundir, config=TWO_HUMANS)
    try:
        game.start_game()
        game.move((1, 7), (4, 7))
        game.settle()
        Menu(game).click("Main Menu", "File", "Save as")
        deadline = time.monotonic() + 20
        chooser = None
        while chooser is None and time.monotonic() < deadline:
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "zenity"],
                                   capture_output=True, text=True).stdout.split()
            chooser = found[0] if found else None
            time.sleep(0.2)
        assert chooser, "the file chooser did not appear"
        time.sleep(1.0)
        run(["xdotool", "windowfocus", "--sync", chooser])
        run(["xdotool", "key", "--window", chooser, "ctrl+a"])
        run(["xdotool", "type", "--delay", "20", os.path.join(files, "real game")])
        time.sleep(0.3)
        run(["xdotool", "key", "Return"])
        saved = os.path.join(files, "real game.qdr")
        wait_for(lambda: os.path.exists(saved) and os.path.getsize(saved) == 5, "the saved file",
                 timeout=20)
        with open(saved, "rb") as f:
            assert f.read() == b"B7E7\t"
    finally:
        game.close()
        shutil.rmtree(files, ignore_errors=True)


def test_pause_stops_a_deep_search_at_once(binary, rundir):
    # The deepest level the file allows: the search is sure to be still running when the
    # test acts (level 6 answers the opening in under two seconds here).
    config = "RedPlayer = 1\nBluePlayer = 0\nMaxDepth = 8\nBookMove = no\n"
    game = Quendar(binary, rundir, config=config)
    try:
        start = game.start_game()
        waiting = status_strip(start)  # "Press play button to start"
        assert has_text(waiting)
        game.click(*PLAY_BUTTON)
        # The search shows its progress on the status line while it runs.
        wait_for(lambda: (lambda s: has_text(s) and s.tobytes() != waiting.tobytes())(
            status_strip(game.screenshot())), "search progress")
        game.click(*PLAY_BUTTON)
        time.sleep(0.5)
        stopped = game.screenshot()
        time.sleep(2.0)
        later = game.screenshot()
        assert status_strip(stopped).tobytes() == status_strip(later).tobytes(), \
            "the search went on after Pause"
        assert changed_squares(start, later) == set(), "the computer moved after Pause"
        assert game.proc.poll() is None
    finally:
        game.close()


def test_board_commands_during_a_search_act_on_the_real_position(binary, rundir):
    bins = StandInPath()
    files = temp_dir("quendar-saves-")
    answer = os.path.join(files, "answer")
    log = os.path.join(files, "chooser.log")
    bins.chooser(answer, log)
    saved = os.path.join(files, "during.qdr")
    with open(answer, "w") as f:
        f.write(saved + "\n")
    config = "RedPlayer = 0\nBluePlayer = 1\nMaxDepth = 8\nBookMove = no\n"  # a long search
    game = Quendar(binary, rundir, config=config, env=bins.env())
    try:
        start = game.start_game()
        game.move((1, 7), (4, 7))
        moved = game.screenshot()

        def wait_for_search(before):
            wait_for(lambda: (lambda s: has_text(s) and s.tobytes() != before.tobytes())(
                status_strip(game.screenshot())), "search progress")

        # Save while Blue thinks: the file holds the game's one move, none of the search's.
        wait_for_search(status_strip(moved))
        menu = Menu(game)
        menu.click("Main Menu", "File", "Save")
        wait_for(lambda: os.path.exists(saved) and os.path.getsize(saved) > 0, "the saved file")
        time.sleep(0.3)
        with open(saved, "rb") as f:
            assert f.read() == b"B7E7\t"
        menu.click("Main Menu")
        paused = game.settle()
        assert changed_squares(start, paused) == {(1, 7), (4, 7)}

        # Back while Blue thinks again: Red's move is taken back and the game waits.
        before_play = status_strip(paused)
        game.click(*PLAY_BUTTON)
        wait_for_search(before_play)
        game.click(*BACK_BUTTON)
        back = game.settle()
        assert changed_squares(start, back) == set()
        time.sleep(2.0)
        assert changed_squares(start, game.screenshot()) == set(), "a move was made while paused"
    finally:
        game.close()
        bins.close()
        shutil.rmtree(files, ignore_errors=True)


def test_quit_saves_the_settings_and_ends(binary, rundir):
    # A save rewrites every setting line and drops a comment behind its value, so the comment
    # shows whether Quit saved.
    config = FULL_CONFIG.replace("SlidePiece = yes\n", "SlidePiece = yes ; slide the pieces\n")
    game = Quendar(binary, rundir, config=config)
    try:
        game.start_game()
        Menu(game).click("Main Menu", "File", "Quit")
        assert game.wait_exit() == 0
        text = game.read("quendar.cfg")
        assert "SlidePiece = yes\n" in text and "slide the pieces" not in text, text
        assert text.startswith("; Quendar settings\n")
    finally:
        game.close()


def zombie_children(pid):
    zombies = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[1]) == pid and fields[0] == "Z":
            zombies.append(int(entry))
    return zombies


def test_help_opens_the_user_guide(binary, rundir):
    bins = StandInPath()
    record = os.path.join(bins.dir, "opened")
    install_program(bins.dir, "xdg-open",
                    'printf "%%s\\n" "$(/bin/pwd)" "$@" > "%s.tmp"\n/bin/mv "%s.tmp" "%s"'
                    % (record, record, record))
    game = Quendar(binary, rundir, config=FULL_CONFIG, env=bins.env())
    try:
        game.start_game()
        Menu(game).click("Main Menu", "Help")
        wait_for(lambda: os.path.exists(record), "the opener")
        with open(record) as f:
            assert f.read().splitlines() == [os.path.realpath(game.workdir), "UserGuide.txt"]
        time.sleep(0.5)
        assert zombie_children(game.proc.pid) == []
        assert game.proc.poll() is None
    finally:
        game.close()
        bins.close()


def test_help_falls_back_to_the_text_viewer(binary, rundir):
    # An opener that fails, as xdg-open does where it finds only a program that needs a
    # terminal: the guide is shown by the text viewer instead, and nothing is said.
    bins = StandInPath()
    record = os.path.join(bins.dir, "viewer")
    install_program(bins.dir, "xdg-open", "exit 4")
    install_program(bins.dir, "zenity",
                    'printf "%%s\n" "$(/bin/pwd)" "$@" > "%s.tmp"\n/bin/mv "%s.tmp" "%s"'
                    % (record, record, record))
    game = Quendar(binary, rundir, config=FULL_CONFIG, env=bins.env())
    try:
        start = game.start_game()
        Menu(game).click("Main Menu", "Help")
        wait_for(lambda: os.path.exists(record), "the text viewer")
        with open(record) as f:
            assert f.read().splitlines() == [
                os.path.realpath(game.workdir), "--text-info", "--filename=UserGuide.txt",
                "--title=Quendar user guide", "--width=700", "--height=560"]
        assert status_strip(game.screenshot()).tobytes() == status_strip(start).tobytes()
        assert zombie_children(game.proc.pid) == []
    finally:
        game.close()
        bins.close()


def test_missing_desktop_programs_are_reported(binary, rundir):
    bins = StandInPath()  # nothing on PATH: no chooser, no opener
    game = Quendar(binary, rundir, config=TWO_HUMANS, env=bins.env())
    try:
        start = game.start_game()
        assert not has_text(status_strip(start))
        menu = Menu(game)
        menu.click("Main Menu", "File", "Open")
        no_chooser = status_strip(game.screenshot())
        assert has_text(no_chooser)
        menu.click("Help")
        no_opener = status_strip(game.screenshot())
        assert has_text(no_opener) and no_opener.tobytes() != no_chooser.tobytes()
        menu.click("Main Menu")
        assert changed_squares(start, game.settle()) == set()
        assert game.proc.poll() is None
    finally:
        game.close()
        bins.close()


if __name__ == "__main__":
    run_tests([
        test_menu_options_reach_the_settings_and_the_screen,
        test_game_info_toggle_is_saved,
        test_blue_switched_to_human_and_both_sides_played,
        test_save_back_forward_new_open_and_continue,
        test_save_as_through_the_real_zenity,
        test_pause_stops_a_deep_search_at_once,
        test_board_commands_during_a_search_act_on_the_real_position,
        test_quit_saves_the_settings_and_ends,
        test_help_opens_the_user_guide,
        test_help_falls_back_to_the_text_viewer,
        test_missing_desktop_programs_are_reported,
    ])
