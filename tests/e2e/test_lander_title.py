"""lander's title menu, driven by keys on a private X display."""

import unittest

from harness import Session

# lander draws 320x240 in the middle of the 1024x768 screen: the menu's
# "Start" and "Quit" lines, red while chosen.
START = (492, 462, 40, 12)
QUIT = (496, 478, 32, 12)
RED = (255, 0, 0)


class LanderTitle(unittest.TestCase):
    def test_escape_moves_to_quit_and_enter_ends_the_program(self):
        with Session(self) as s:
            p = s.start("lander")

            def red_in(area):
                return lambda png: RED in s.pixels(png, *area)

            s.wait_screenshot("menu", red_in(START))  # after the fade-in
            s.keydown("Escape")
            png = s.wait_screenshot("quit-chosen", red_in(QUIT))
            s.keyup("Escape")
            self.assertNotIn(RED, s.pixels(png, *START))
            s.keydown("Return")
            self.assertEqual(p.wait_exit(timeout=10), 0, p.stderr())
            s.keyup("Return")


if __name__ == "__main__":
    unittest.main()
