"""Support for the end-to-end tests: the window driver shared with the screenshot tools
(tools/pylib/quendar_window.py), a test case that starts the real game and always closes it,
and the command line CTest passes (--binary, --rundir) in front of unittest's own."""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools",
                                "pylib"))
from quendar_window import *  # noqa: E402,F401,F403
from quendar_window import Quendar, wait_for  # noqa: E402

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


def start_window_manager(test):
    """Runs Debian's openbox on the test's display until the test ends, with a configuration
    folder of its own, and waits until it manages the screen."""
    def check_window():
        # The root window names the window manager's own window while one runs; a window
        # manager that has ended leaves the name of a window that is gone.
        out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                             capture_output=True, text=True).stdout
        return out.split("#")[-1].strip() if "window id" in out else None

    home = tempfile.mkdtemp(prefix="quendar-wm-")
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home, XDG_CACHE_HOME=home)
    wm = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)

    def stop():
        wm.kill()
        wm.wait()
        shutil.rmtree(home, ignore_errors=True)
        # A window manager that was killed leaves its marks on the root window; GLUT would
        # take them for a window manager that runs.
        for name in ("_NET_SUPPORTING_WM_CHECK", "_NET_SUPPORTED"):
            subprocess.run(["xprop", "-root", "-remove", name], capture_output=True)

    test.addCleanup(stop)

    def managing():
        if wm.poll() is not None:
            raise AssertionError("openbox ended at start")
        window = check_window()
        return (window and
                subprocess.run(["xprop", "-id", window, "_NET_WM_NAME"],
                               capture_output=True).returncode == 0)

    wait_for(managing, "openbox to manage the screen")
    return wm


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
    parser.add_argument("--list", action="store_true",
                        help="print the names of the script's tests, one a line, and end")
    parser.add_argument("--binary")
    parser.add_argument("--rundir")
    args, rest = parser.parse_known_args()
    if args.list:
        def names(suite):
            for item in suite:
                if isinstance(item, unittest.TestSuite):
                    yield from names(item)
                else:
                    yield item.id().rsplit(".", 1)[-1]
        for name in names(unittest.defaultTestLoader.loadTestsFromModule(
                sys.modules["__main__"])):
            print(name)
        return
    if not args.binary or not args.rundir:
        parser.error("--binary and --rundir are needed")
    BINARY, RUNDIR = args.binary, args.rundir
    run = unittest.main(argv=[sys.argv[0]] + rest, verbosity=2, exit=False)
    # A selection (-k) that names no test must not pass as a success.
    if run.result.testsRun == 0:
        print("no test matched %s" % rest, file=sys.stderr)
        sys.exit(1)
    sys.exit(0 if run.result.wasSuccessful() else 1)
