"""Games played for real: probes/game_run.cpp starts up as ruvo does and plays a
one-player game, then a two-player game, on a private X display of exactly the
game's size (the window then covers the whole screen). xdotool holds Up and
Right and fires, F12 pauses, Escape ends each game."""

import time
import unittest

from harness import Session, _wait_for

GREEN = (0, 255, 0)
# DigitFont's text height is not known here: the block's top line and the
# pause notice's band are searched a little generously.
PLAYER1_LINE = (0, 1, 280, 14)
PLAYER2_LINE = (320, 1, 280, 14)
PAUSE_BAND = (240, 244, 160, 30)

# Every score enters nowhere, so no name prompt comes between the games.
FULL_TABLE = "[scores]\n" + "".join("Name%d = Best\nScore%d = 999999\n" % (i, i) for i in range(10))


class Game(unittest.TestCase):
    def start_game(self, s, table):
        """Starts game_run on a 640x480 true-colour display with the high-score
        table `table`, once its first game shows in its window."""
        s.write_file("ruvo.cfg", "[screen]\nwidth = 640\nheight = 480\ncolor = 32\n")
        p = s.start("game_run")
        s.write_file("data/ruvo.hsc", table)  # after start() has copied data/
        self.wait_line(p, "game 1")
        s.wait_window("ruvo game run")
        return p

    def lines(self, p):
        return p.stdout().splitlines()

    def wait_line(self, p, line, timeout=60):
        _wait_for(repr(line), lambda: line in self.lines(p) or (not p.running() and self.fail(
            "game_run ended (%s) before %r: %r" % (p.proc.returncode, line, p.stderr()))), timeout)

    def paused(self, p):
        states = [l for l in self.lines(p) if l.startswith("paused ")]
        return states[-1] == "paused 1" if states else False

    def set_paused(self, s, p, want):
        """Taps F12 until the pause flag settles as wanted: held down it toggles every 50 ms."""
        for _ in range(20):
            if self.paused(p) == want:
                return
            before = len(self.lines(p))
            s.keydown("F12")
            _wait_for("F12 to toggle the pause", lambda: len(self.lines(p)) > before, 5, 0.005)
            s.keyup("F12")
            time.sleep(0.2)
        self.fail("the pause never settled at %s" % want)

    def green_in(self, s, png, area):
        return sum(1 for px in s.pixels(png, *area) if px == GREEN)

    def white_in(self, s, png, area):
        return sum(1 for px in s.pixels(png, *area) if px == (255, 255, 255))

    def hold_escape(self, s):
        s.keydown("Escape")
        time.sleep(0.2)
        s.keyup("Escape")

    def test_one_and_two_player_games(self):
        with Session(self, screen="640x480x24") as s:
            p = self.start_game(s, FULL_TABLE)
            self.wait_line(p, "paused 0")

            # Turning right while thrusting and firing: the ship circles and shoots.
            s.keydown("Up")
            s.keydown("Right")
            s.keydown("Control_R")
            time.sleep(0.4)
            firing = s.screenshot("1p-flying-and-firing")
            s.keyup("Right")
            time.sleep(0.3)
            flying = s.screenshot("1p-thrusting")
            for k in ("Up", "Control_R"):
                s.keyup(k)
            self.assertGreater(self.green_in(s, firing, PLAYER1_LINE), 20, "Player 1's name and score")
            self.assertEqual(self.green_in(s, flying, PLAYER2_LINE), 0, "no second block in a one-player game")

            self.set_paused(s, p, True)
            time.sleep(0.3)
            paused = s.screenshot("1p-paused")
            self.assertGreater(self.white_in(s, paused, PAUSE_BAND), 20, "the pause notice")

            # Escape ends a paused game; the next one starts paused.
            self.hold_escape(s)
            self.wait_line(p, "end 1")
            self.wait_line(p, "game 2")
            time.sleep(0.5)
            self.assertTrue(self.paused(p))
            two_paused = s.screenshot("2p-starts-paused")
            self.assertGreater(self.white_in(s, two_paused, PAUSE_BAND), 20, "still paused")
            self.assertGreater(self.green_in(s, two_paused, PLAYER2_LINE), 20, "Player 2's block")

            self.set_paused(s, p, False)
            s.keydown("Up")
            s.keydown("Right")
            s.keydown("Control_R")
            time.sleep(0.5)
            # The notice leaves the screen at the next full repaint at the latest.
            playing = s.wait_screenshot("2p-playing", lambda png: self.white_in(s, png, PAUSE_BAND) < 20, 3)
            for k in ("Up", "Right", "Control_R"):
                s.keyup(k)
            self.assertGreater(self.green_in(s, playing, PLAYER1_LINE), 20)
            self.assertGreater(self.green_in(s, playing, PLAYER2_LINE), 20)

            self.hold_escape(s)
            self.wait_line(p, "end 2")
            self.assertEqual(p.wait_exit(timeout=10), 0, p.stderr())


if __name__ == "__main__":
    unittest.main()
