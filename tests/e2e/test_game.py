"""Games played for real: probes/game_run.cpp starts up as ruvo does and plays a
one-player game, then a two-player game, on a private X display of exactly the
game's size (the window then covers the whole screen). xdotool holds Up and
Right and fires, F12 pauses, Escape ends each game. Every step waits for what
the game reports it has seen (its key and pause lines) or for the screen."""

import unittest

from harness import Session, _wait_for
from hiscore_screen import UNBEATABLE_SCORES

GREEN = (0, 255, 0)
# DigitFont's text height is not known here: the block's top line and the
# pause notice's band are searched a little generously.
PLAYER1_LINE = (0, 1, 280, 14)
PLAYER2_LINE = (320, 1, 280, 14)
PAUSE_BAND = (240, 244, 160, 30)

# Every score enters nowhere, so no name prompt comes between the games.
FULL_TABLE = UNBEATABLE_SCORES
# xdotool's key names and the probe's names of the same keys.
PROBE_KEY = {"F12": "F12", "Up": "UP", "Right": "RIGHT", "Control_R": "RCONTROL"}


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

    def press(self, s, p, action, *keys):
        """keydown or keyup of each key, then waits until the game has seen them all so."""
        state = "1" if action == "keydown" else "0"
        seen = {k: self.lines(p).count("key %s %s" % (PROBE_KEY[k], state)) for k in keys}
        for k in keys:
            getattr(s, action)(k)
        _wait_for("the game to see %s %s" % (action, " ".join(keys)),
                  lambda: all(self.lines(p).count("key %s %s" % (PROBE_KEY[k], state)) > n
                              for k, n in seen.items()), 10, 0.005)

    def set_paused(self, s, p, want):
        """Taps F12 until the pause flag settles as wanted: held down it toggles every 50 ms."""
        for _ in range(20):
            if self.paused(p) == want:
                return
            toggles = sum(1 for l in self.lines(p) if l.startswith("paused "))
            s.keydown("F12")
            _wait_for("F12 to toggle the pause",
                      lambda: sum(1 for l in self.lines(p) if l.startswith("paused ")) > toggles, 5, 0.005)
            # Once the game has seen F12 up, every toggle it made is reported.
            self.press(s, p, "keyup", "F12")
        self.fail("the pause never settled at %s" % want)

    def green_in(self, s, png, area):
        return sum(1 for px in s.pixels(png, *area) if px == GREEN)

    def white_in(self, s, png, area):
        return sum(1 for px in s.pixels(png, *area) if px == (255, 255, 255))

    def hold_escape(self, s, until):
        """Holds Escape until the state that ending the game brings (until() waits for it)."""
        return s.hold("Escape", until)

    def test_one_and_two_player_games(self):
        with Session(self, screen="640x480x24") as s:
            p = self.start_game(s, FULL_TABLE)
            self.wait_line(p, "paused 0")

            # Turning right while thrusting and firing: the ship circles and shoots.
            self.press(s, p, "keydown", "Up", "Right", "Control_R")
            firing = s.wait_screenshot("1p-flying-and-firing", lambda png: self.green_in(s, png, PLAYER1_LINE) > 20)
            self.press(s, p, "keyup", "Right")
            flying = s.screenshot("1p-thrusting")
            self.press(s, p, "keyup", "Up", "Control_R")
            self.assertGreater(self.green_in(s, firing, PLAYER1_LINE), 20, "Player 1's name and score")
            self.assertEqual(self.green_in(s, flying, PLAYER2_LINE), 0, "no second block in a one-player game")

            self.set_paused(s, p, True)
            s.wait_screenshot("1p-paused", lambda png: self.white_in(s, png, PAUSE_BAND) > 20)

            # Escape ends a paused game; the next one starts paused: its first
            # frame, drawn whole, shows the second block and the notice.
            self.hold_escape(s, lambda: self.wait_line(p, "end 1"))
            self.wait_line(p, "game 2")
            s.wait_screenshot("2p-starts-paused", lambda png: self.green_in(s, png, PLAYER2_LINE) > 20 and
                              self.white_in(s, png, PAUSE_BAND) > 20)
            self.assertTrue(self.paused(p))

            self.set_paused(s, p, False)
            self.press(s, p, "keydown", "Up", "Right", "Control_R")
            # The notice leaves the screen at the next full repaint at the latest.
            playing = s.wait_screenshot("2p-playing", lambda png: self.white_in(s, png, PAUSE_BAND) < 20, 3)
            self.press(s, p, "keyup", "Up", "Right", "Control_R")
            self.assertGreater(self.green_in(s, playing, PLAYER1_LINE), 20)
            self.assertGreater(self.green_in(s, playing, PLAYER2_LINE), 20)

            self.hold_escape(s, lambda: self.wait_line(p, "end 2"))
            self.assertEqual(p.wait_exit(timeout=10), 0, p.stderr())


if __name__ == "__main__":
    unittest.main()
