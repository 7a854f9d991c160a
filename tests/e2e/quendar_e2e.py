"""Support for the end-to-end tests: the window driver shared with the screenshot tools
(tools/pylib/quendar_window.py), a test case that starts the real game and always closes it,
and the command line CTest passes (--binary, --rundir) in front of unittest's own."""

import argparse
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools",
                                "pylib"))
from quendar_window import *  # noqa: E402,F401,F403
from quendar_window import Quendar  # noqa: E402

BINARY = RUNDIR = None


class QuendarTestCase(unittest.TestCase):
    """Each test starts the game (or several) with `start`; each is killed and its working
    directory removed when the test ends, whatever happened."""

    binary = property(lambda self: BINARY)
    rundir = property(lambda self: RUNDIR)

    def start(self, config=None, files=None, env=None, cwd=None, prepare=None):
        game = Quendar(BINARY, RUNDIR, config=config, files=files, env=env, cwd=cwd,
                       prepare=prepare)
        self.addCleanup(game.close)
        return game


def tests_of(namespace, name):
    """A test case whose tests are the functions test_*(binary, rundir) of a module
    (`globals()`), each run with the paths CTest passed."""
    def method(function):
        def test(self):
            function(self.binary, self.rundir)
        test.__name__, test.__doc__ = function.__name__, function.__doc__
        return test

    tests = {key: method(value) for key, value in namespace.items()
             if key.startswith("test_") and callable(value)}
    return type(name, (QuendarTestCase,), tests)


def main():
    global BINARY, RUNDIR
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--binary", required=True)
    parser.add_argument("--rundir", required=True)
    args, rest = parser.parse_known_args()
    BINARY, RUNDIR = args.binary, args.rundir
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
