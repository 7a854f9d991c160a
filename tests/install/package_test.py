"""The Debian package, built from the build folder with CPack and read back with dpkg-deb:
its control fields and its file list."""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

import install_support

ARGS = None


def deb_arch():
    return subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True,
                          check=True).stdout.strip()


class Package(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.out = tempfile.mkdtemp(prefix="quendar-deb-")
        done = subprocess.run(["cpack", "--config", os.path.join(ARGS.build, "CPackConfig.cmake"),
                               "-G", "DEB", "-B", cls.out], capture_output=True, text=True)
        if done.returncode != 0:
            raise AssertionError("cpack failed:\n" + done.stdout + done.stderr)
        cls.deb = os.path.join(cls.out, "quendar_%s_%s.deb" % (ARGS.version, deb_arch()))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.out, ignore_errors=True)

    def field(self, name):
        return subprocess.run(["dpkg-deb", "--field", self.deb, name], capture_output=True,
                              text=True, check=True).stdout.strip()

    def test_control_fields(self):
        self.assertEqual(self.field("Package"), "quendar")
        self.assertEqual(self.field("Version"), ARGS.version)
        self.assertEqual(self.field("Section"), "games")
        self.assertEqual(self.field("Architecture"), deb_arch())
        depends = [d.strip() for d in self.field("Depends").split(",")]
        # The desktop programs the game starts, and the libraries its programs link.
        for wanted in ("zenity | kdialog", "xdg-utils", "xclip | xsel"):
            self.assertIn(wanted, depends)
        names = " ".join(depends)
        for library in ("libglut3", "libgl1", "libglu1", "libstdc++6", "libc6"):
            self.assertRegex(names, r"\b" + re.escape(library), library)
        description = self.field("Description").splitlines()
        self.assertEqual(description[0], "Chinese chess (Xiangqi) on a 3D board")
        self.assertGreater(len(description), 3)
        self.assertTrue(all(line.startswith(" ") for line in description[1:]))

    def test_file_list(self):
        listing = subprocess.run(["dpkg-deb", "--contents", self.deb], capture_output=True,
                                 text=True, check=True).stdout.splitlines()
        files = sorted(line.split()[-1][len("./usr/"):] for line in listing
                       if not line.startswith("d"))
        self.assertEqual(files, install_support.INSTALLED_FILES)
        modes = {line.split()[-1]: line.split()[0] for line in listing}
        self.assertEqual(modes["./usr/games/quendar"], "-rwxr-xr-x")
        self.assertEqual(modes["./usr/share/quendar/books.dat"], "-rw-r--r--")
        # The programs are stripped.
        work = tempfile.mkdtemp(prefix="quendar-deb-x-")
        try:
            subprocess.run(["dpkg-deb", "-x", self.deb, work], check=True)
            kind = subprocess.run(["file", "-b", os.path.join(work, "usr/games/quendar")],
                                  capture_output=True, text=True, check=True).stdout
            self.assertIn("stripped", kind)
            self.assertNotIn("not stripped", kind)
        finally:
            shutil.rmtree(work, ignore_errors=True)


    def test_lintian_finds_no_error(self):
        if not shutil.which("lintian"):
            self.skipTest("lintian is not installed (scripts/install-deps.sh package)")
        done = subprocess.run(["lintian", "--allow-root", self.deb], capture_output=True,
                              text=True)
        errors = [line for line in done.stdout.splitlines() if line.startswith("E:")]
        self.assertEqual(errors, [], done.stdout)

    def test_copyright_names_the_fonts_and_the_maintainer(self):
        work = tempfile.mkdtemp(prefix="quendar-deb-x-")
        try:
            subprocess.run(["dpkg-deb", "-x", self.deb, work], check=True)
            with open(os.path.join(work, "usr/share/doc/quendar/copyright")) as f:
                text = f.read()
        finally:
            shutil.rmtree(work, ignore_errors=True)
        self.assertTrue(text.startswith("Format: https://www.debian.org/doc/packaging-manuals/"
                                        "copyright-format/1.0/\n"))
        maintainer = self.field("Maintainer")
        self.assertIn("Upstream-Contact: %s\n" % maintainer, text)
        self.assertNotIn("localhost", maintainer)
        for font in ("AR PL UKai TW", "WenQuanYi Bitmap Song"):
            self.assertIn(font, text)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--version", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
