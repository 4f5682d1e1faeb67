"""ruvo's start-up and shutdown, run for real on a private X display."""

import time
import unittest

from harness import Session
from menu_screen import quit_from_main_menu

TITLE = "Ruvo v1.30-beta"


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
