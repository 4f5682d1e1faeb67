"""The high-score name entry, the table and the credits on a real display with
a real keyboard: the library's dialog engine runs the name field
(probes/hiscore_probe.cpp enters scores as the end of a game does)."""

import os
import shutil
import unittest

from harness import BIN_DIR, SCREEN, Session, _wait_for

WHITE = (255, 255, 255)
GREEN = (0, 255, 0)


def write_table(s, text):
    """Writes data/ruvo.hsc into a copy of the game data (the harness copies
    data/ only when the program directory has none yet)."""
    shutil.copytree(os.path.join(BIN_DIR, "data"), os.path.join(s.dir, "data"), dirs_exist_ok=True)
    s.write_file("data/ruvo.hsc", text)


class HiscoreScreens(unittest.TestCase):
    def wait_line(self, p, line, timeout=60):
        _wait_for("the probe to print %r (stderr %r)" % (line, p.stderr()),
                  lambda: line in p.stdout().splitlines(), timeout)

    def layout(self, s, p):
        """The picture's place on the screen and the probe's font metrics."""
        s.wait_window("hiscore probe")
        _wait_for("the font line", lambda: p.stdout().startswith("font "), 20)
        self.font_h, self.name_x = map(int, p.stdout().splitlines()[0].split()[1:])
        # The full-screen driver centres the 640x480 picture on the display.
        width, height = map(int, SCREEN.split("x")[:2])
        self.ox, self.oy = (width - 640) // 2, (height - 480) // 2

    def at(self, x, y):
        return self.ox + x, self.oy + y

    def row_y(self, rank):
        return (self.font_h + 3) * rank + 50

    def outline(self, s, png, rank):
        return s.pixel(png, *self.at(3, self.row_y(rank) - 2)) == GREEN

    def cursor_block(self, s, png, rank):
        """The empty field's cursor: a solid white block where the name goes.
        It appears once the dialog runs, after the table itself."""
        return all(px == WHITE for px in s.pixels(png, *self.at(self.name_x, self.row_y(rank)), 4, self.font_h))

    def test_names_typed_for_two_players_land_at_their_ranks(self):
        with Session(self) as s:
            write_table(s, "[scores]\nName0 = Top\nScore0 = 900\nName1 = Mid\nScore1 = 300\n")
            p = s.start("hiscore_probe", ["500:1", "400:2"])
            self.layout(s, p)

            # Player 1's 500 goes between 900 and 300: row 1 is marked.
            self.wait_line(p, "enter 1")
            png = s.wait_screenshot("entry-player1", lambda png: self.cursor_block(s, png, 1))
            self.assertTrue(self.outline(s, png, 1))
            s.key("A", "n", "n", "BackSpace", "n", "a", "Tab", "Return")
            self.wait_line(p, "rank 1")

            # Player 2 meets the table that already holds player 1: its 400 goes to row 2.
            self.wait_line(p, "enter 2")
            png = s.wait_screenshot("entry-player2", lambda png: self.cursor_block(s, png, 2))
            self.assertTrue(self.outline(s, png, 2))
            self.assertFalse(self.outline(s, png, 1))
            s.key("B", "o", "b", "Escape")
            self.wait_line(p, "rank 2")

            # The table, until a key.
            self.wait_line(p, "view")
            png = s.wait_screenshot("view", lambda png: s.mean(png, *self.at(0, 480 - 8), 640, 8) > 0.01)
            self.assertFalse(self.outline(s, png, 2))
            s.key("space")
            _wait_for("the table to close", lambda: any(l.startswith("view ") for l in p.stdout().splitlines()), 10)
            self.assertIn("view %d" % ((75 << 8) | 32), p.stdout().splitlines())  # KEY_SPACE (75), " "

            # Credits: their first line at row 30, until a key.
            self.wait_line(p, "credits")
            png = s.wait_screenshot("credits", lambda png: s.mean(png, *self.at(0, 30), 330, 8) > 0.05)
            self.assertGreater(s.mean(png, *self.at(0, 120), 220, 8), 0.05)
            s.key("x")
            self.assertEqual(p.wait_exit(), 0, p.stderr())
            self.assertIn("credits %d" % ((24 << 8) | ord("x")), p.stdout().splitlines())  # KEY_X (24), "x"

            with open(s.dir + "/data/ruvo.hsc") as f:
                text = f.read()
            for line in ("Name0 = Top", "Score0 = 900", "Name1 = Anna", "Score1 = 500", "Name2 = Bob",
                         "Score2 = 400", "Name3 = Mid", "Score3 = 300", "Name4 = Vyn", "Score9 = 0"):
                self.assertIn(line + "\n", text)

    def test_a_score_that_enters_nowhere_shows_only_the_credits(self):
        with Session(self) as s:
            table = "".join("Name%d = P%d\nScore%d = %d\n" % (i, i, i, 100 - i) for i in range(10))
            write_table(s, "[scores]\n" + table)
            p = s.start("hiscore_probe", ["91:1"])
            self.layout(s, p)
            self.wait_line(p, "credits")
            self.assertIn("rank -1", p.stdout().splitlines())
            self.assertNotIn("view", p.stdout().splitlines())
            s.wait_screenshot("credits", lambda png: s.mean(png, *self.at(0, 30), 330, 8) > 0.05)
            s.key("Return")
            self.assertEqual(p.wait_exit(), 0, p.stderr())
            with open(s.dir + "/data/ruvo.hsc") as f:
                self.assertEqual(f.read(), "[scores]\n" + table)


if __name__ == "__main__":
    unittest.main()
