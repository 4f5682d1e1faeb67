"""lander's three crashes and the game-over screen, run for real on a private
X display the size of the game's screen."""

import time
import unittest

from harness import Session
from lander_screen import SCREEN, TEXT_ROW, WHITE, frame, start_game, tap


class LanderCrashes(unittest.TestCase):
    def test_three_crashes_lead_to_the_game_over_screen(self):
        with Session(self, SCREEN) as s:
            p, _ = start_game(s)
            time.sleep(2.0)
            tap(s, "space")  # ends the prologue
            lives_rows = []
            for life in range(3):
                time.sleep(3.0)  # with no key held the ship hits the ground within 2 s
                crash = frame(s, "crash-%d" % (life + 1))
                lives_rows.append(crash.rows(12, 20))
                self.assertTrue(p.running(), "the program ended after crash %d" % (life + 1))
                tap(s, "space")
            self.assertEqual(len(set(lives_rows)), 3, "the lives display did not count down")
            time.sleep(4.0)
            over = frame(s, "game-over")
            self.assertGreater(over.count(WHITE, *TEXT_ROW), 0, "no typed text on the game-over screen")
            self.assertTrue(p.running(), "the game-over screen ended by itself")
            tap(s, "space")
            self.assertEqual(p.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
