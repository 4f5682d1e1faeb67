"""ruvo's start-up and shutdown, run for real on a private X display."""

import time
import unittest

from harness import Session
from menu_screen import quit_from_main_menu

TITLE = "Ruvo v1.30-beta"


def escape_until_exit(s, p, timeout=60):
    """Presses Esc until the program ends (for modes too small to show the
    menu, where nothing on the screen tells that it is up); the status."""
    deadline = time.monotonic() + timeout
    while p.running() and time.monotonic() < deadline:
        s.key("Escape")
        try:
            return p.wait_exit(0.5)
        except AssertionError:
            pass
    return p.wait_exit(1)


class RuvoStartup(unittest.TestCase):
    def test_colour_depth_the_display_cannot_show(self):
        with Session(self) as s:
            s.write_file("ruvo.cfg", "[screen]\ncolor = 13\n")
            p = s.start("ruvo")
            box = p.wait_message_box()
            self.assertEqual(box.text, "Can't set graphics mode!\n")
            # The box sits in the middle of the screen; its text line turns
            # from blank white to dark letters once xmessage has drawn it.
            s.wait_screenshot("message-box", lambda png: s.mean(png, 432, 364, 168, 14) < 0.9)
            box.close()
            self.assertEqual(p.wait_exit(), 255)
            self.assertNotIn(TITLE, s.titles_seen())

    def test_screen_settings_at_the_edges_of_their_ranges(self):
        # Each side runs from 1 to 16384 pixels and the depth is 8, 15, 16,
        # 24 or 32 (the working depths at 640x480: the normal-start test).
        # Values are read as the library reads numbers, so hex counts.
        # A case that works names the X screen it runs on and whether the
        # menu can be seen there; a 1-pixel mode shows nothing of it.
        WORKS, REFUSED = "works", "refused"
        wide, tall = "16384x480x24", "640x16384x24"
        cases = [
            # what                 width         height     color  outcome  screen  menu
            ("1x1",                "1",          "1",       "32",  WORKS,   None,   False),
            ("widest, in hex",     "0x4000",     "480",     "32",  WORKS,   wide,   True),
            ("tallest",            "640",        "16384",   "8",   WORKS,   tall,   True),
            ("width 0",            "0",          "480",     "32",  REFUSED),
            ("height 0",           "640",        "0",       "32",  REFUSED),
            ("width -1",           "-1",         "480",     "32",  REFUSED),
            ("height -1",          "640",        "-1",      "32",  REFUSED),
            ("width 16385",        "16385",      "480",     "32",  REFUSED),
            ("height 16385, hex",  "640",        "0x4001",  "32",  REFUSED),
            ("width 65536",        "65536",      "480",     "32",  REFUSED),
            ("height 70000",       "640",        "70000",   "32",  REFUSED),
            ("width huge",         "2147483647", "480",     "32",  REFUSED),
            ("height most negative", "640",      "-2147483648", "32", REFUSED),
            ("width past long",    "99999999999999999999", "480", "32", REFUSED),
            ("width not a number", "wide",       "480",     "32",  REFUSED),
        ] + [("color %d" % depth, "640", "480", str(depth), REFUSED)
             for depth in (0, 7, 9, 14, 17, 23, 25, 31, 33, 64, -8, -32)]
        for what, width, height, color, outcome, *run in cases:
            # The large screens are more than ImageMagick reads: only the
            # menu's corner of them is grabbed.
            screen = {"screen": run[0], "shot_area": (0, 0, 640, 480)} if run and run[0] else {}
            with self.subTest(what), Session(self, **screen) as s:
                s.write_file("ruvo.cfg", "[screen]\nwidth = %s\nheight = %s\ncolor = %s\n" % (width, height, color))
                p = s.start("ruvo")
                if outcome == REFUSED:
                    box = p.wait_message_box()
                    self.assertEqual(box.text, "Can't set graphics mode!\n")
                    box.close()
                    self.assertEqual(p.wait_exit(), 255)
                    self.assertNotIn(TITLE, s.titles_seen())
                    continue
                s.wait_window(TITLE)
                if run[1]:
                    self.assertEqual(quit_from_main_menu(s, p, (int(width, 0), int(height, 0))), 0, p.stderr())
                else:
                    self.assertEqual(escape_until_exit(s, p), 0, p.stderr())
                self.assertIsNone(p.message_box())

    def test_no_display_at_all(self):
        with Session(self) as s:
            p = s.start("ruvo", with_display=False)
            self.assertEqual(p.wait_exit(), 255)
            self.assertRegex(p.stderr(), r"^ruvo: cannot start the Allegro library: \S")
            self.assertEqual(s.titles_seen(), [])

    def test_normal_start_titles_its_window_and_ends_cleanly(self):
        # The main menu comes up; Esc there quits.
        configs = [
            ("no ruvo.cfg", None, (640, 480)),
            ("16 bits at 800x600", "[screen]\nwidth = 800\nheight = 600\ncolor = 16\n", (800, 600)),
        ] + [("%d bits" % depth, "[screen]\ncolor = %d\n" % depth, (640, 480)) for depth in (8, 15, 24, 32)]
        for what, config, mode in configs:
            with self.subTest(what), Session(self) as s:
                if config is not None:
                    s.write_file("ruvo.cfg", config)
                p = s.start("ruvo")
                s.wait_window(TITLE)
                self.assertEqual(quit_from_main_menu(s, p, mode), 0, p.stderr())
                self.assertIn(TITLE, s.titles_seen())

    def test_malformed_bytes_in_the_config_file(self):
        # In the library's UTF-8 mode the first file hangs the config reader
        # and the second loses the line after the bad lead byte.
        cases = [
            ("hanging sequence", b"[screen]\n; \xfd\x80\x80\x80\x80\x80\nshow_fps = 0\n", None),
            ("line after a bad lead byte", b"[screen]\nname = \xff\ncolor = 13\n",
             "Can't set graphics mode!\n"),
        ]
        for what, config, message in cases:
            with self.subTest(what), Session(self) as s:
                s.write_file("ruvo.cfg", config)
                started = time.monotonic()
                p = s.start("ruvo")
                if message is not None:
                    box = p.wait_message_box(timeout=10)
                    self.assertEqual(box.text, message)
                    box.close()
                    self.assertEqual(p.wait_exit(timeout=10), 255)
                else:
                    self.assertEqual(quit_from_main_menu(s, p, timeout=10), 0)
                self.assertLess(time.monotonic() - started, 10)


if __name__ == "__main__":
    unittest.main()
