"""lander's title and prologue, run for real on a private X display the size
of the game's screen."""

import time
import unittest

from harness import Session
from lander_screen import (SCREEN, TEXT_ROW, WHITE, RED, autorepeat_off, frame, quit_chosen, start_chosen,
                           start_game, tap, wait_for_menu)


class LanderTitle(unittest.TestCase):
    def test_fade_in_ignores_enter_then_down_and_enter_quit(self):
        with Session(self, SCREEN) as s:
            autorepeat_off(s)
            p = s.start("lander")
            time.sleep(1.0)
            early = frame(s, "title-fading")
            tap(s, "Return")
            time.sleep(0.5)
            self.assertTrue(p.running(), "Enter during the fade-in ended the title")
            menu = wait_for_menu(s)
            self.assertGreater(menu.brightness(), early.brightness() + 5, "the title did not fade in")
            self.assertTrue(start_chosen(menu), "Start is not the first choice")
            # Down toggles the choice on every step it is held: tap it briefly
            # until the screen shows Quit chosen.
            for _ in range(20):
                tap(s, "Down", hold=0.01)
                time.sleep(0.15)
                chosen = frame(s, "title-quit-chosen")
                if quit_chosen(chosen):
                    break
            self.assertTrue(quit_chosen(chosen), "Down never moved the choice to Quit")
            tap(s, "Return")
            self.assertEqual(p.wait_exit(), 0)
            self.assertEqual(p.stdout(), "")

    def test_start_plays_the_prologue_until_a_key(self):
        with Session(self, SCREEN) as s:
            p, _ = start_game(s)
            time.sleep(5.0)
            story = frame(s, "prologue")
            self.assertGreater(story.count(WHITE, *TEXT_ROW), 0, "no typed text in the prologue")
            tap(s, "space")
            time.sleep(0.5)
            flight = frame(s, "flight-start")
            self.assertGreater(flight.count(RED, 0, 12, 60, 8), 0, "no lives display in the flight")
            self.assertTrue(p.running())
            tap(s, "Escape")
            self.assertEqual(p.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
