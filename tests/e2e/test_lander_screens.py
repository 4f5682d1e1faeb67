"""lander's title and prologue, run for real on a private X display the size
of the game's screen."""

import unittest

from harness import Session
from lander_screen import (SCREEN, autorepeat_off, flight_shown, menu_shown, quit_chosen, start_chosen, start_game,
                           story_backdrop_shown, tap, typed_text_shown, wait_for_menu, wait_frame, wait_still_frame)


class LanderTitle(unittest.TestCase):
    def test_fade_in_ignores_enter_then_down_and_enter_quit(self):
        with Session(self, SCREEN) as s:
            autorepeat_off(s)
            p = s.start("lander")
            # The title fades in from black over 255 steps (4.25 s); the menu shows after it.
            early = wait_frame(s, "title-fading", lambda f: f.brightness() > 1 and not menu_shown(f))
            tap(s, "Return")
            # Enter taken during the fade-in would end the title: the menu would never show.
            menu = wait_for_menu(s)
            self.assertTrue(p.running(), "Enter during the fade-in ended the title")
            self.assertGreater(menu.brightness(), early.brightness() + 5, "the title did not fade in")
            self.assertTrue(start_chosen(menu), "Start is not the first choice")
            # Down toggles the choice on every step it is held: tap it briefly
            # until the screen shows Quit chosen. After a toggle the cursor
            # glides to its row over 16 steps; a still screen has settled.
            for _ in range(20):
                tap(s, "Down", hold=0.01)
                chosen = wait_still_frame(s, "title-quit-chosen", menu_shown)
                if quit_chosen(chosen):
                    break
            self.assertTrue(quit_chosen(chosen), "Down never moved the choice to Quit")
            tap(s, "Return")
            self.assertEqual(p.wait_exit(), 0)
            self.assertEqual(p.stdout(), "")

    def test_start_plays_the_prologue_until_a_key(self):
        with Session(self, SCREEN) as s:
            p, _ = start_game(s)
            # The ship hovers, the portrait grows, then the text is typed.
            wait_frame(s, "prologue", lambda f: story_backdrop_shown(f) and typed_text_shown(f))
            tap(s, "space")
            wait_frame(s, "flight-start", flight_shown)  # the lives display
            self.assertTrue(p.running())
            tap(s, "Escape")
            self.assertEqual(p.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
