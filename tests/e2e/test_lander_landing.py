"""lander's soft landing on the pad, run for real on a private X display the
size of the game's screen."""

import time
import unittest

from harness import Session
from lander_screen import HEIGHT, SCREEN, SHIP_H, STEP, find_ship, frame, ship_sprite, start_game, tap, xdotool


class LanderLanding(unittest.TestCase):
    def test_soft_landing_rests_until_escape(self):
        """Up held from the start of the flight brakes the fall to about one
        pixel a step; then Left and Right held together keep both speeds as
        they are (side thrust cancels gravity, the two pushes cancel each
        other), so the ship sinks straight down onto the pad under its start.

        The braking is timed in real time while the game counts steps: a
        heavily loaded machine can stall the game long enough to land too
        fast. Such a crash costs a life and the next attempt starts the next
        life, so each of the three lives is a try."""
        with Session(self, SCREEN) as s:
            p, menu = start_game(s)
            time.sleep(2.0)
            for attempt in range(1, 4):
                # The Up press ends the prologue, or the crashed life before.
                # 19 to 21 steps of Up, with the top edge's push on the first
                # ones, leave 1.2 to 0.8 pixels a step.
                xdotool(s, "keydown", "Up", "sleep", "%.4f" % (19.5 * STEP),
                        "keydown", "--delay", "0", "Left", "keydown", "--delay", "0", "Right",
                        "keyup", "--delay", "0", "Up", "sleep", "1.5")
                falling = frame(s, "descent-%d" % attempt)
                time.sleep(3.0)
                xdotool(s, "keyup", "Left", "keyup", "Right")
                landed = frame(s, "landed-%d" % attempt)
                self.assertTrue(falling.raw != landed.raw, "the ship did not move")
                sprite = ship_sprite(menu, landed)
                self.assertGreater(len(sprite), 20, "no ship sprite found in the title menu")
                # The pad lies under the ship's start (x 160).
                places = find_ship(landed, sprite, range(110, 200), range(150, HEIGHT - SHIP_H))
                if places:
                    break
                self.assertTrue(p.running(), "the program ended after crash %d" % attempt)
            self.assertEqual(len(places), 1, "the ship is not resting intact on the pad")
            # A key press after a crash would start the next life (the ship
            # back at the top, one life less); after a safe landing nothing happens.
            tap(s, "space")
            time.sleep(1.0)
            resting = frame(s, "landed-later")
            # Only the fuel display (the top 8 rows) may change once the ship rests.
            self.assertTrue(landed.rows(8, HEIGHT) == resting.rows(8, HEIGHT), "the ship is not resting")
            self.assertTrue(p.running(), "the program ended on its own after the landing (status %s)"
                            % p.proc.returncode)
            tap(s, "Escape")
            self.assertEqual(p.wait_exit(), 0)

if __name__ == "__main__":
    unittest.main()
