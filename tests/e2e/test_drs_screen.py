"""The dirty-rectangle updater on the real X11 screen (probes/drs_probe.cpp): a
frame that draws far more marks than the updater's lists hold, then a frame
that draws nothing; after it the screen shows the background alone."""

import re
import unittest

from harness import Session, _wait_for
from menu_screen import origin

BACKGROUND = (0, 0, 96)  # the probe's background colour
WHITE = (255, 255, 255)  # its lines


def count(s, png, colour, equal):
    """Pixels of the probe's 640x480 display that are (or are not) the colour."""
    ox, oy = origin()
    return sum((p == colour) == equal for p in s.pixels(png, ox, oy, 640, 480))


class UpdaterScreen(unittest.TestCase):
    def test_overfilled_frame_leaves_no_trail_after_the_next(self):
        with Session(self) as s:
            p = s.start("drs_probe")
            _wait_for("the overfilling frame", lambda: "drawn\n" in p.stdout(), 20)
            s.wait_window("updater probe")
            # Its whole copy brings every line to the screen: 40 lines of 480
            # pixels, crossing one another at the centre.
            s.wait_screenshot("drawn", lambda png: count(s, png, WHITE, True) > 40 * 400, 20)

            s.key("space")
            line = _wait_for("the empty frame", lambda: re.search(r"^cleared (\d+)$", p.stdout(), re.M), 20)
            # Nothing is drawn after that frame, so the screen settles on what
            # it left; with a trail the wait runs out and the count says how
            # much is left.
            try:
                png = s.wait_screenshot("cleared", lambda png: count(s, png, BACKGROUND, False) == 0, 10)
            except AssertionError:
                png = s.screenshot("cleared")
            left = (int(line.group(1)), count(s, png, BACKGROUND, False))
            self.assertEqual(left, (0, 0), "pixels that are not the background: (work bitmap, screen)")

            s.key("Escape")
            self.assertEqual(p.wait_exit(), 0, p.stderr())


if __name__ == "__main__":
    unittest.main()
