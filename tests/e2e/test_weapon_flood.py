"""A weapon flood keeps the game answering: probes/game_run.cpp plays with a
hostile gun in its private data, a file asking for 256 cannons that fire
at every chance with the longest life. Both ships of the two-player game hold
Fire while they turn for more than eight seconds, as long as the bullets live
and more; then Escape must end the game within a second."""

import os
import shutil
import time
import unittest

import test_game
from harness import BIN_DIR, Session

CANNONS = 256
FIRE_SECONDS = 8.5
# Three directions a third of a turn apart, so that turning ships sweep the
# whole field clear of asteroids and stay alive through the hold.
DIRECTIONS = ("0 660", "572 -330", "-572 -330")
WEAPON_FILES = ("normalgun.wpn", "rapidfire.wpn", "laser.wpn", "laser2.wpn", "laser3.wpn")


def flood_weapon():
    cannon = ("[Cannon]\nCoord=0 1\nVelocity=%s\nLife=1000\nPower=1\nAlpha=255\nNumImages=1\n"
              "Images=data/weapons.dat#LASER3_BULLET\nProperties=ALPHA\n")
    return "[Weapon]\nShotDelay=0\nAmmo=-1\nSound=data/weapons.dat#LASER3_SHOT\n" + "".join(
        cannon % DIRECTIONS[k % len(DIRECTIONS)] for k in range(CANNONS))


class WeaponFlood(unittest.TestCase):
    lines = test_game.Game.lines
    wait_line = test_game.Game.wait_line

    def test_escape_ends_a_flooded_game_within_a_second(self):
        with Session(self, screen="640x480x24") as s:
            # The program directory's data before the start, every gun hostile,
            # so that the power-ups the ships pick up keep the flood going.
            shutil.copytree(os.path.join(BIN_DIR, "data"), os.path.join(s.dir, "data"))
            for gun in WEAPON_FILES:
                s.write_file("data/" + gun, flood_weapon())
            s.write_file("data/ruvo.hsc", test_game.FULL_TABLE)
            s.write_file("ruvo.cfg", "[screen]\nwidth = 640\nheight = 480\ncolor = 32\n")
            p = s.start("game_run")
            self.wait_line(p, "game 1")
            s.wait_window("ruvo game run")
            self.wait_line(p, "paused 0")
            # The one-player game ends at once; the flood is the two-player one.
            s.keydown("Escape")
            self.wait_line(p, "end 1")
            s.keyup("Escape")
            self.wait_line(p, "game 2")

            held = ("Control_R", "Right", "Control_L", "d")
            for k in held:
                s.keydown(k)
            time.sleep(FIRE_SECONDS)
            flooded = s.screenshot("flooded")
            self.assertNotIn("end 2", self.lines(p), "the game ended during the hold: a ship was lost")

            pressed = time.monotonic()
            s.keydown("Escape")
            self.wait_line(p, "end 2", timeout=60)
            answered = time.monotonic() - pressed
            s.keyup("Escape")
            for k in held:
                s.keyup(k)
            self.assertLess(answered, 1.0, "Escape took %.2f s to end the game (%s)" % (answered, flooded))
            self.assertEqual(p.wait_exit(timeout=10), 0, p.stderr())


if __name__ == "__main__":
    unittest.main()
