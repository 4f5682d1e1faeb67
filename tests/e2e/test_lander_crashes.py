"""lander's three crashes and the game-over screen, run for real on a private
X display the size of the game's screen."""

import unittest

from harness import Session
from lander_screen import (PLAYFIELD_TOP, SCREEN, flight_shown, ground_band, lives_line, ship_in_column,
                           ship_sprite, start_game, story_backdrop_shown, tap, typed_text_shown, wait_frame,
                           wait_still_frame)


class LanderCrashes(unittest.TestCase):
    def test_three_crashes_lead_to_the_game_over_screen(self):
        with Session(self, SCREEN) as s:
            p, menu = start_game(s)
            wait_frame(s, "prologue", story_backdrop_shown)
            tap(s, "space")  # ends the prologue
            lives_rows = []
            sprite = None
            for life in range(1, 4):
                # A life has begun once the lives line shows a count not seen
                # before: the ship is then high above the ground.
                start = wait_frame(s, "life-%d" % life, lambda f: flight_shown(f) and lives_line(f) not in lives_rows)
                if sprite is None:
                    sprite = ship_sprite(menu, start)
                    self.assertGreater(len(sprite), 20, "no ship sprite found in the title menu")
                # With no key held the ship falls straight down and crashes:
                # at rest on the ground, with no intact ship anywhere in its band.
                crash = wait_still_frame(s, "crash-%d" % life,
                                         lambda f: ground_band(f) != ground_band(start) and
                                         not ship_in_column(f, sprite), PLAYFIELD_TOP)
                lives_rows.append(lives_line(crash))
                self.assertTrue(p.running(), "the program ended after crash %d" % life)
                tap(s, "space")
            self.assertEqual(len(set(lives_rows)), 3, "the lives display did not count down")
            # The game-over screen types its text over the story backdrop.
            wait_frame(s, "game-over", lambda f: story_backdrop_shown(f) and typed_text_shown(f))
            self.assertTrue(p.running(), "the game-over screen ended by itself")
            tap(s, "space")
            self.assertEqual(p.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
