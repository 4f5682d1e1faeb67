"""A game's end goes to the high-score table for real: probes/game_run.cpp plays
a one-player game, then a two-player game, on a display of the game's size.
The first game, ended with Escape, enters its score (a hand-edited table holds
a negative last entry, so a score of 0 enters); the name is typed, Enter
stores it, the table shows until a key; the second game's scores enter nowhere."""

import unittest

import test_game
from harness import Session
from hiscore_screen import entry_ready, name_field, press_any_key_shown

TABLE = "[scores]\n" + "".join("Name%d = Best\nScore%d = 999999\n" % (i, i) for i in range(9)) + \
    "Name9 = Last\nScore9 = -1\n"


class GameHighScore(unittest.TestCase):
    # Starting game_run, waiting for its lines and ending a game as the game
    # test does.
    start_game = test_game.Game.start_game
    lines = test_game.Game.lines
    wait_line = test_game.Game.wait_line
    hold_escape = test_game.Game.hold_escape

    def test_a_game_ended_with_escape_enters_the_typed_name(self):
        with Session(self, screen="640x480x24") as s:
            p = self.start_game(s, TABLE)
            png = self.hold_escape(s, lambda: s.wait_screenshot("name-entry", lambda png: entry_ready(s, png)))
            self.assertEqual(name_field(s, png)[0], 9)
            s.key("Z", "e", "d", "Return")

            # The table, then the next game once a key is pressed.
            s.wait_screenshot("table", lambda png: name_field(s, png) is None and press_any_key_shown(s, png))
            self.assertNotIn("game 2", self.lines(p))
            s.key("space")
            self.wait_line(p, "game 2")
            self.hold_escape(s, lambda: self.wait_line(p, "end 2"))
            self.assertEqual(p.wait_exit(), 0, p.stderr())
            self.assertEqual(self.lines(p).count("end 2"), 1)

            with open(s.dir + "/data/ruvo.hsc") as f:
                text = f.read()
            self.assertIn("Name9 = Zed\n", text)
            self.assertRegex(text, r"\nScore9 = \d+\n")
            self.assertIn("Name8 = Best\nScore8 = 999999\n", text)
            self.assertNotIn("Last", text)


if __name__ == "__main__":
    unittest.main()
