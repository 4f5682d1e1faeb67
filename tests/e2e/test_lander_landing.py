"""lander's soft landing on the pad, run for real on a private X display the
size of the game's screen."""

import time
import unittest

from harness import Session
from lander_screen import (HEIGHT, PLAYFIELD_TOP, SCREEN, SHIP_H, STEP, find_ship, frame, ship_in_column, ship_sprite,
                           start_game, story_backdrop_shown, tap, wait_frame, wait_still_frame, xdotool)

PAD = (range(110, 200), range(150, HEIGHT - SHIP_H))  # where the ship rests on the pad under its start (x 160)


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
            wait_frame(s, "prologue", story_backdrop_shown)
            for attempt in range(1, 4):
                # The Up press ends the prologue, or the crashed life before.
                # 19 to 21 steps of Up, with the top edge's push on the first
                # ones, leave 1.2 to 0.8 pixels a step.
                xdotool(s, "keydown", "Up", "sleep", "%.4f" % (19.5 * STEP),
                        "keydown", "--delay", "0", "Left", "keydown", "--delay", "0", "Right",
                        "keyup", "--delay", "0", "Up", "sleep", "1.5")
                falling = frame(s, "descent-%d" % attempt)
                # The ship falls straight down at x 160, so the title cursor's
                # place shows the bare background here.
                sprite = ship_sprite(menu, falling)
                self.assertGreater(len(sprite), 20, "no ship sprite found in the title menu")
                # Left and Right stay held until the flight has ended: the
                # ship rests intact on the pad, or its wreck does (no intact
                # ship in its band); a ship still in the air moves on.
                landed = wait_still_frame(s, "landed-%d" % attempt,
                                          lambda f: find_ship(f, sprite, *PAD) or not ship_in_column(f, sprite),
                                          PLAYFIELD_TOP)
                xdotool(s, "keyup", "Left", "keyup", "Right")
                self.assertTrue(falling.raw != landed.raw, "the ship did not move")
                places = find_ship(landed, sprite, *PAD)
                if places:
                    break
                self.assertTrue(p.running(), "the program ended after crash %d" % attempt)
            self.assertEqual(len(places), 1, "the ship is not resting intact on the pad")
            # A key press after a crash would start the next life (the ship
            # back at the top, one life less); after a safe landing nothing
            # happens. Nothing on the screen tells that the game has taken
            # the key, so this looks for a second: a time to watch for a
            # change that must not come, not a wait for a state.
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
