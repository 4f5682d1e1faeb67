"""A weapon flood keeps the game answering: probes/game_run.cpp plays with a
hostile gun in its private data, a file asking for 256 cannons that fire
at every chance with the longest life. Both ships of the two-player game hold
Fire while they turn, then Escape must end the game within a second. Each row
gives the bullets' power and the hold: at power 1, more than eight seconds, as
long as the bullets live and more; at the top power the reader takes, every
hit throws the most dust a hit can and the field is cleared level after
level, each with one asteroid more, so the dust grows with the hold."""

import os
import shutil
import time
import unittest

import test_game
from harness import BIN_DIR, Session

CANNONS = 256
# (Power, seconds of fire held). Twelve seconds at the top power climb enough
# levels that, with nothing bounding the dust, Escape waited 1.7 to 3 s.
ROWS = ((1, 8.5), (100, 12))
# Three directions a third of a turn apart, so that turning ships sweep the
# whole field clear of asteroids and stay alive through the hold.
DIRECTIONS = ("0 660", "572 -330", "-572 -330")
WEAPON_FILES = ("normalgun.wpn", "rapidfire.wpn", "laser.wpn", "laser2.wpn", "laser3.wpn")


def flood_weapon(power):
    cannon = ("[Cannon]\nCoord=0 1\nVelocity=%s\nLife=1000\nPower=" + str(power) +
              "\nAlpha=255\nNumImages=1\nImages=data/weapons.dat#LASER3_BULLET\nProperties=ALPHA\n")
    return "[Weapon]\nShotDelay=0\nAmmo=-1\nSound=data/weapons.dat#LASER3_SHOT\n" + "".join(
        cannon % DIRECTIONS[k % len(DIRECTIONS)] for k in range(CANNONS))


class WeaponFlood(unittest.TestCase):
    lines = test_game.Game.lines
    wait_line = test_game.Game.wait_line

    def test_escape_ends_a_flooded_game_within_a_second(self):
        for power, fire_seconds in ROWS:
            with self.subTest(power=power, fire_seconds=fire_seconds):
                self.flood(power, fire_seconds)

    def flood(self, power, fire_seconds):
        with Session(self, screen="640x480x24") as s:
            # The program directory's data before the start, every gun hostile,
            # so that the power-ups the ships pick up keep the flood going.
            shutil.copytree(os.path.join(BIN_DIR, "data"), os.path.join(s.dir, "data"))
            for gun in WEAPON_FILES:
                s.write_file("data/" + gun, flood_weapon(power))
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
            time.sleep(fire_seconds)
            flooded = s.screenshot("flooded-power-%s" % power)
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
