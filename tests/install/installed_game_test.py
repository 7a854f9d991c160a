"""The installed game, as a user starts it: installed into a temporary prefix, started from an
unrelated folder with a temporary home, on the test's X display. It makes its own folder in
the home, keeps its settings there, reads its data and guide from the prefix, and writes
nothing to the folder it was started from or to the prefix. The installed engine tool finds
its book from any folder."""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import install_support

ARGS = None


class InstalledGame(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        sys.path.insert(0, ARGS.e2e)
        cls.prefix = install_support.install(ARGS.build)
        cls.installed = install_support.tree(cls.prefix)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.prefix, ignore_errors=True)

    def setUp(self):
        self.top = tempfile.mkdtemp(prefix="quendar-user-")
        self.home = os.path.join(self.top, "home")
        self.elsewhere = os.path.join(self.top, "elsewhere")
        self.bin = os.path.join(self.top, "bin")
        for d in (self.home, self.elsewhere, self.bin):
            os.mkdir(d)

    def tearDown(self):
        shutil.rmtree(self.top, ignore_errors=True)
        # Whatever a test did, the installation is as it was installed.
        self.assertEqual(install_support.tree(self.prefix), self.installed)

    def env(self, **extra):
        env = {k: v for k, v in os.environ.items() if k not in ("XDG_DATA_HOME", "HOME")}
        env.update(PATH=self.bin, HOME=self.home)
        env.update(extra)
        return env

    def program(self, name):
        return os.path.join(self.prefix, "games", name)

    def test_first_start_makes_the_user_folder_and_works_there(self):
        from controls_test import Menu, install_program, wait_for
        from quendar_e2e import Quendar, changed_squares

        with open(os.path.join(self.prefix, "share", "quendar", "quendar.cfg")) as f:
            default_text = f.read()
        reference = Quendar(os.path.join(ARGS.build, "quendar"), os.path.join(ARGS.build, "run"),
                            config=default_text)
        try:
            reference_shot = reference.start_game()
        finally:
            reference.close()

        record = os.path.join(self.top, "opened")
        install_program(self.bin, "xdg-open",
                        'printf "%%s\\n" "$@" > "%s.tmp"\n/bin/mv "%s.tmp" "%s"'
                        % (record, record, record))
        game = Quendar(self.program("quendar"), None, env=self.env(), cwd=self.elsewhere)
        try:
            user = os.path.join(self.home, ".local", "share", "quendar")
            self.assertEqual(os.stat(user).st_mode & 0o777, 0o700)
            for made in (os.path.join(self.home, ".local"),
                         os.path.join(self.home, ".local", "share")):
                self.assertEqual(os.stat(made).st_mode & 0o777, 0o700)
            with open(os.path.join(user, "quendar.cfg")) as f:
                self.assertEqual(f.read(), default_text)
            self.assertIn("SlidePiece = yes", default_text)

            # The pictures came from the prefix: the board looks as the build tree's game
            # draws it from its own folder.
            self.assertEqual(changed_squares(game.start_game(), reference_shot), set())

            # An option changed in the menu is written to the user's file.
            menu = Menu(game)
            menu.click("Main Menu", "Display", "Slide piece")
            cfg = os.path.join(user, "quendar.cfg")
            wait_for(lambda: "SlidePiece = no" in open(cfg).read(), "the rewritten settings")
            self.assertEqual(sorted(os.listdir(user)), ["quendar.cfg"])

            # Help opens the installed guide.
            menu.click("Display", "Help")
            wait_for(lambda: os.path.exists(record), "the opener")
            with open(record) as f:
                guide = f.read().splitlines()
            self.assertEqual(len(guide), 1)
            self.assertEqual(os.path.realpath(guide[0]),
                             os.path.realpath(os.path.join(self.prefix, "share", "quendar",
                                                           "UserGuide.txt")))
            self.assertIsNone(game.proc.poll())

            # The window's icon comes from the installed icon theme: its three sizes.
            icon = subprocess.run(["xprop", "-id", game.window, "-len", "16000000", "-notype",
                                   "-f", "_NET_WM_ICON", "32c", "_NET_WM_ICON"], check=True,
                                  capture_output=True, text=True).stdout
            values = [int(v) for v in icon.split("=", 1)[1].replace(",", " ").split()]
            self.assertEqual(values[:2], [48, 48])
            self.assertEqual(values[2 + 48 * 48:4 + 48 * 48], [128, 128])
            self.assertEqual(len(values), sum(2 + s * s for s in (48, 128, 256)))
        finally:
            game.close()
        self.assertEqual(os.listdir(self.elsewhere), [])
        self.assertEqual(sorted(os.listdir(self.home)), [".local"])

    def test_without_a_display_nothing_is_made(self):
        env = self.env()
        env.pop("DISPLAY", None)
        done = subprocess.run([self.program("quendar")], cwd=self.elsewhere, env=env,
                              capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 1)
        self.assertIn("no graphical display", done.stderr)
        self.assertEqual(os.listdir(self.home), [])
        self.assertEqual(os.listdir(self.elsewhere), [])

    def test_xdg_data_home_is_used_and_settings_are_kept(self):
        from quendar_e2e import Quendar

        data = os.path.join(self.top, "data")
        user = os.path.join(data, "quendar")
        os.makedirs(user)
        mine = "; mine\nMaxDepth = 6\nSlidePiece = no\n"
        with open(os.path.join(user, "quendar.cfg"), "w") as f:
            f.write(mine)
        game = Quendar(self.program("quendar"), None, env=self.env(XDG_DATA_HOME=data),
                       cwd=self.elsewhere)
        try:
            game.start_game()
            self.assertIsNone(game.proc.poll())
        finally:
            game.close()
        with open(os.path.join(user, "quendar.cfg")) as f:
            self.assertEqual(f.read(), mine)
        self.assertEqual(os.listdir(self.home), [])
        self.assertEqual(os.listdir(self.elsewhere), [])

    def test_a_user_folder_that_cannot_be_made_is_reported(self):
        blocker = os.path.join(self.top, "file")
        with open(blocker, "w") as f:
            f.write("")
        done = subprocess.run([self.program("quendar")], cwd=self.elsewhere,
                              env=self.env(XDG_DATA_HOME=blocker), capture_output=True,
                              text=True, timeout=60)
        self.assertEqual(done.returncode, 1)
        self.assertIn("quendar: Cannot make the folder %s/quendar" % blocker, done.stderr)
        self.assertEqual(os.listdir(self.elsewhere), [])

    def test_installed_engine_finds_its_book_from_any_folder(self):
        done = subprocess.run([self.program("quendar-engine")], cwd=self.elsewhere,
                              input="uci\nsetoption name OwnBook value true\n"
                                    "position startpos\ngo depth 1\nquit\n",
                              env=self.env(), capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        out = done.stdout.splitlines()
        # The book it announces is the installed one, and it has moves.
        option = [l for l in out if l.startswith("option name BookFile ")]
        self.assertEqual(len(option), 1, out)
        named = option[0].split(" default ", 1)[1]
        self.assertEqual(os.path.realpath(named),
                         os.path.realpath(os.path.join(self.prefix, "share/quendar/books.dat")))
        book = [l for l in out if l.startswith("info string Total book moves: ")]
        self.assertEqual(len(book), 1, out)
        self.assertGreater(int(book[0].rsplit(": ", 1)[1]), 0)
        self.assertIn("info string Book move", out)
        self.assertEqual(os.listdir(self.elsewhere), [])


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--e2e", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
