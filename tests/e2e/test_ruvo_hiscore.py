"""ruvo itself, from the main menu: a single-player game left with Escape ends
in the name entry, the typed name is stored at its rank, the table shows until
a key; View High Score shows the same table and Credits its lines until a key."""

import unittest

from harness import Session
from hiscore_screen import entry_ready, name_field, press_any_key_shown
from menu_screen import MAIN_MENU, highlight_rows, origin, shows_box, wait_box

TITLE = "Ruvo v1.30-beta"
# Hand-edited negative scores below rank 3: a game's score of 0 enters at rank 3.
TABLE = "[scores]\n" + "".join("Name%d = Best%d\nScore%d = %d\n" % (i, i, i, 900 - i) for i in range(3)) + \
    "".join("Name%d = Low%d\nScore%d = %d\n" % (i, i, i, -i) for i in range(3, 10))


class RuvoHighScore(unittest.TestCase):
    def test_a_game_from_the_menu_enters_its_name_and_the_menu_shows_the_table(self):
        with Session(self) as s:
            p = s.start("ruvo")
            s.write_file("data/ruvo.hsc", TABLE)  # after start() has copied data/
            s.wait_window(TITLE)
            o = origin()
            png = wait_box(s, "main-menu", MAIN_MENU)
            first = highlight_rows(s, png, MAIN_MENU)[0]
            step = highlight_rows(s, png, MAIN_MENU)[0] - MAIN_MENU[1] - 16

            # The menu comes back on the item chosen last.
            current = [0]

            def choose(label, item):
                wait_box(s, label + "-menu", MAIN_MENU)
                if item != current[0]:
                    s.key(*["Down"] * (item - current[0]))
                    s.wait_screenshot(label + "-selected",
                                      lambda png: highlight_rows(s, png, MAIN_MENU)[:1] == [first + item * step])
                current[0] = item
                s.key("Return")
                s.wait_screenshot(label, lambda png: not shows_box(s, png, MAIN_MENU))

            # Single Player, the first item, left with Escape.
            choose("game", 0)
            png = s.hold("Escape", lambda: s.wait_screenshot("name-entry", lambda png: entry_ready(s, png, o)))
            self.assertEqual(name_field(s, png, o)[0], 3)
            s.key("N", "e", "o", "Return")
            after_game = s.wait_screenshot("table-after-game", lambda png: name_field(s, png, o) is None and
                                           press_any_key_shown(s, png, o))
            s.key("a")
            wait_box(s, "menu-after-game", MAIN_MENU)

            with open(s.dir + "/data/ruvo.hsc") as f:
                text = f.read()
            for line in ("Name2 = Best2", "Name3 = Neo", "Score3 = 0", "Name4 = Low3", "Score4 = -3",
                         "Name9 = Low8", "Score9 = -8"):
                self.assertIn(line + "\n", text)
            self.assertNotIn("Low9", text)

            # View High Score (item 4) shows the very same table: the backdrop is fixed.
            choose("view-high-score", 3)
            view = s.wait_screenshot("view-high-score", lambda png: press_any_key_shown(s, png, o))
            self.assertEqual(s.pixels(view, o[0], o[1], 640, 480), s.pixels(after_game, o[0], o[1], 640, 480))
            s.key("a")

            # Credits (item 5): their lines stay until a key; the menu comes back only then.
            choose("credits", 4)
            s.wait_screenshot("credits", lambda png: s.mean(png, o[0], o[1] + 30, 330, 8) > 0.05 and
                              s.mean(png, o[0], o[1] + 120, 220, 8) > 0.05)
            still = s.screenshot("credits-later")
            self.assertGreater(s.mean(still, o[0], o[1] + 120, 220, 8), 0.05)
            self.assertFalse(shows_box(s, still, MAIN_MENU))
            self.assertTrue(p.running())
            s.key("a")
            wait_box(s, "menu-after-credits", MAIN_MENU)
            s.key("Escape")
            self.assertEqual(p.wait_exit(), 0, p.stderr())


if __name__ == "__main__":
    unittest.main()
