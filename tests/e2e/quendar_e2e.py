"""Shared helpers of the end-to-end tests: the real quendar binary in a temporary working
directory on the test's X display, real mouse and key events through xdotool, and
screenshots of the window compared at the squares of the board."""

import argparse
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

from PIL import Image, ImageChops

WINDOW_TITLE = "Tabbin's Chinese Chess"
WIDTH, HEIGHT = 640, 480

# The camera views, as eye, center, up.
NORMAL_RED = ((0.0, -0.8, 1.2), (0.0, -0.1, 0.0), (0.0, 1.0, 0.0))
NORMAL_BLUE = ((0.0, 0.8, 1.2), (0.0, 0.1, 0.0), (0.0, -1.0, 0.0))

SQUARE_SIZE = 50.0 / 512.0
PIECE_TOP = 50.0 / 1536.0  # height of a piece's top face above the board


def square_to_world(file, rank, z=0.0):
    return ((file - 4) * SQUARE_SIZE, (4.5 - rank) * SQUARE_SIZE, z)


def _sub(a, b):
    return tuple(x - y for x, y in zip(a, b))


def _dot(a, b):
    return sum(x * y for x, y in zip(a, b))


def _cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def _normalise(a):
    n = math.sqrt(_dot(a, a))
    return tuple(x / n for x in a)


def project(point, camera=NORMAL_RED, width=WIDTH, height=HEIGHT, fovy=40.0):
    """Window pixel (origin top-left, as the mouse sees it) of a world point, with the same
    perspective and look-at transform as the game's frame."""
    eye, center, up = camera
    f = _normalise(_sub(center, eye))
    s = _normalise(_cross(f, up))
    u = _cross(s, f)
    rel = _sub(point, eye)
    xe, ye, ze = _dot(s, rel), _dot(u, rel), -_dot(f, rel)
    cot = 1.0 / math.tan(math.radians(fovy) / 2)
    aspect = width / height
    ndc_x = (cot / aspect) * xe / -ze
    ndc_y = cot * ye / -ze
    wx = (ndc_x + 1) / 2 * width
    wy = (ndc_y + 1) / 2 * height
    return int(round(wx)), int(round(height - wy))


def square_pixel(file, rank, camera=NORMAL_RED):
    """Where a click lands on the centre of a board square."""
    return project(square_to_world(file, rank), camera)


def piece_pixel(file, rank, camera=NORMAL_RED):
    """Where a click lands on the centre of the top face of a piece standing on a square."""
    return project(square_to_world(file, rank, PIECE_TOP), camera)


def run(cmd, **kw):
    return subprocess.run(cmd, check=True, capture_output=True, text=True, **kw).stdout


class Quendar:
    """The game running in its own temporary working directory."""

    def __init__(self, binary, rundir, config=None, files=None, env=None, prepare=None):
        self.workdir = tempfile.mkdtemp(prefix="quendar-e2e-")
        gfx = os.path.join(rundir, "gfx")
        if os.path.isdir(gfx):
            shutil.copytree(gfx, os.path.join(self.workdir, "gfx"))
        for name in ("books.dat", "UserGuide.txt"):
            if os.path.exists(os.path.join(rundir, name)):
                shutil.copy(os.path.join(rundir, name), self.workdir)
        if config is not None:
            self.write("quendar.cfg", config)
        for name, text in (files or {}).items():
            self.write(name, text)
        if prepare:
            prepare(self.workdir)  # anything else the folder needs before the game starts
        # The game's output goes beside its folder, which a test may make read-only.
        self.logdir = tempfile.mkdtemp(prefix="quendar-e2e-log-")
        self.stdout_path = os.path.join(self.logdir, "stdout.txt")
        self.stderr_path = os.path.join(self.logdir, "stderr.txt")
        # On a machine where other X servers come and go, the display can refuse the very
        # first connection; the game is then started again.
        for attempt in range(3):
            self.started = time.monotonic()
            self.proc = subprocess.Popen([os.path.abspath(binary)], cwd=self.workdir, env=env,
                                         stdout=open(self.stdout_path, "w"),
                                         stderr=open(self.stderr_path, "w"))
            try:
                self.window = self._find_window()
                break
            except AssertionError:
                if attempt == 2 or "failed to open display" not in self.stderr():
                    raise
                time.sleep(0.5)

    def write(self, name, text):
        with open(os.path.join(self.workdir, name), "w") as f:
            f.write(text)

    def read(self, name):
        with open(os.path.join(self.workdir, name)) as f:
            return f.read()

    def _find_window(self, timeout=20):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.proc.poll() is not None:
                raise AssertionError("quendar exited at start with %d: %s"
                                     % (self.proc.returncode, self.stderr()))
            out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", WINDOW_TITLE],
                                 capture_output=True, text=True).stdout.split()
            if out:
                return out[0]
            time.sleep(0.05)
        raise AssertionError("the game window did not appear")

    def stdout(self):
        with open(self.stdout_path) as f:
            return f.read()

    def stderr(self):
        with open(self.stderr_path) as f:
            return f.read()

    # ---- input ----

    def move_mouse(self, x, y):
        run(["xdotool", "mousemove", "--window", self.window, str(x), str(y)])

    def click(self, x, y, button=1):
        run(["xdotool", "mousemove", "--window", self.window, str(x), str(y), "click", str(button)])

    def click_piece(self, file, rank, button=1):
        self.click(*piece_pixel(file, rank), button=button)

    def click_square(self, file, rank, button=1):
        # Point at the square first, as a hand does, so that the game tracks the target.
        x, y = square_pixel(file, rank)
        self.move_mouse(x, y - 1)
        time.sleep(0.05)
        self.click(x, y, button=button)

    def key(self, name):
        # The game may be gone before xdotool is done with the window (Q): no check here.
        subprocess.run(["xdotool", "key", "--window", self.window, name], capture_output=True)

    def move(self, from_square, to_square):
        """A human move with two clicks: the piece, then its target."""
        self.click_piece(*from_square)
        time.sleep(0.15)
        self.click_square(*to_square)

    # ---- observation ----

    def screenshot(self):
        """The window's pixels as the X server holds them (xwd is quick enough to watch
        animations with)."""
        data = subprocess.run(["xwd", "-id", self.window, "-silent"],
                              capture_output=True, check=True).stdout
        return parse_xwd(data)

    def start_game(self, timeout=20):
        """Ends the title with a click off the board and waits until the scene is still in
        the normal view from Red's end."""
        time.sleep(0.2)
        self.click(WIDTH // 2, HEIGHT - 8)
        return self.settle(timeout=timeout)

    def settle(self, timeout=15, steady=3):
        """Waits until the squares of the board look the same in `steady` screenshots in a
        row (animations over), and returns the last one."""
        deadline = time.monotonic() + timeout
        last, count = None, 0
        while time.monotonic() < deadline:
            shot = self.screenshot()
            if last is not None and not changed_squares(last, shot):
                count += 1
                if count >= steady:
                    return shot
            else:
                count = 0
            last = shot
            time.sleep(0.1)
        raise AssertionError("the board did not come to rest")

    def wait_exit(self, timeout=10):
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        shutil.rmtree(self.workdir, ignore_errors=True)
        shutil.rmtree(self.logdir, ignore_errors=True)


def parse_xwd(data):
    """An image from an X window dump of a 24- or 32-bit true-colour window."""
    fields = struct.unpack(">25I", data[:100])
    header_size, byte_order, bits_per_pixel, bytes_per_line = (
        fields[0], fields[7], fields[11], fields[12])
    width, height, ncolors = fields[4], fields[5], fields[19]
    if bits_per_pixel != 32:
        raise AssertionError("unexpected window depth %d" % bits_per_pixel)
    start = header_size + ncolors * 12
    pixels = data[start:start + bytes_per_line * height]
    raw = "BGRX" if byte_order == 0 else "XRGB"
    return Image.frombuffer("RGBX", (width, height), pixels, "raw", raw, bytes_per_line,
                            1).convert("RGB")


ALL_SQUARES = [(f, r) for r in range(10) for f in range(9)]
PATCH = 4  # half-side of the patch compared around a square's centre


def patch_difference(a, b, pixel, half=PATCH):
    box = (pixel[0] - half, pixel[1] - half, pixel[0] + half + 1, pixel[1] + half + 1)
    diff = ImageChops.difference(a.crop(box), b.crop(box))
    return max(max(channel) for channel in diff.getdata())


def changed_squares(a, b, threshold=40):
    """The squares whose look differs between two screenshots, judged at the top of a
    piece standing there (which also shows the board when the square is empty)."""
    return {sq for sq in ALL_SQUARES if patch_difference(a, b, piece_pixel(*sq)) > threshold}


def status_strip(shot):
    return shot.crop((0, HEIGHT - 20, WIDTH, HEIGHT))


def parse_args():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--rundir", required=True)
    return parser.parse_args()


TWO_HUMANS = "RedPlayer = 0\nBluePlayer = 0\nSlidePiece = yes\n"


def run_tests(tests):
    """Runs each test function with (binary, rundir); prints one line per test and the total."""
    args = parse_args()
    passed = failed = 0
    for test in tests:
        try:
            test(args.binary, args.rundir)
            print("PASS", test.__name__)
            passed += 1
        except Exception as e:  # report every failure, then go on with the next test
            import traceback
            traceback.print_exc()
            print("FAIL", test.__name__, e)
            failed += 1
    print("%d passed, %d failed" % (passed, failed))
    sys.exit(1 if failed else 0)
