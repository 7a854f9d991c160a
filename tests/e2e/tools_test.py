"""The screenshot tools drive the real window through the same driver as these tests: each
must finish and leave a picture of the whole window."""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from PIL import Image  # noqa: E402
from quendar_e2e import HEIGHT, WIDTH, QuendarTestCase, main  # noqa: E402

TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools")


class ScreenshotToolsTest(QuendarTestCase):
    def take(self, script):
        with tempfile.TemporaryDirectory() as out:
            picture = os.path.join(out, "shot.png")
            subprocess.run([sys.executable, os.path.join(TOOLS, script), self.binary,
                            self.rundir, picture], check=True, timeout=300)
            with Image.open(picture) as image:
                self.assertEqual(image.size, (WIDTH, HEIGHT))
                # Not a black or blank window: the board's wood fills most of it.
                self.assertGreater(len(set(image.convert("RGB").getdata())), 1000)

    def test_readme_screenshot(self):
        self.take("screenshot.py")

    def test_interface_screenshot(self):
        self.take("interface-screenshot.py")


if __name__ == "__main__":
    main()
