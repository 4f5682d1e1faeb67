"""ruvo itself, from the main menu: a single-player game left with Escape ends
in the name entry, the typed name is stored at its rank, the table shows until
a key; View High Score shows the same table and Credits its lines until a key.
The name takes only what the game's font draws (é types nothing), and rows
that move down keep their names' bytes (UTF-8 beyond what the game shows)."""

import unittest

from harness import Session
from hiscore_screen import entry_ready, name_field, press_any_key_shown, row_ink
from menu_screen import MAIN_MENU, highlight_rows, origin, shows_box, wait_box

TITLE = "Ruvo v1.30-beta"
# Hand-edited negative scores below rank 3: a game's score of 0 enters at rank 3.
TABLE = "[scores]\n" + "".join("Name%d = Best%d\nScore%d = %d\n" % (i, i, i, 900 - i) for i in range(3)) + \
    "".join("Name%d = Low%d\nScore%d = %d\n" % (i, i, i, -i) for i in range(3, 10))


def table_file(rows):
    """data/ruvo.hsc as the game writes it, from (name bytes, score) rows."""
    return b"[scores]\n" + b"".join(b"Name%d = %s\nScore%d = %d\n" % (i, name, i, score)
                                    for i, (name, score) in enumerate(rows))


def start_with_table(s, table):
    """Starts ruvo with the given score file; returns the program and a
    chooser of main menu items (label, item index), which comes back on the
    item chosen last."""
    p = s.start("ruvo")
    s.write_file("data/ruvo.hsc", table)  # after start() has copied data/
    s.wait_window(TITLE)
    png = wait_box(s, "main-menu", MAIN_MENU)
    first = highlight_rows(s, png, MAIN_MENU)[0]
    step = first - MAIN_MENU[1] - 16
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
    return p, choose


def play_to_name_entry(s, choose):
    """Single Player, the first item, left with Escape: its score of 0 enters.
    Returns the screenshot of the name entry."""
    choose("game", 0)
    return s.hold("Escape", lambda: s.wait_screenshot("name-entry", lambda png: entry_ready(s, png, origin())))


class RuvoHighScore(unittest.TestCase):
    def test_a_game_from_the_menu_enters_its_name_and_the_menu_shows_the_table(self):
        with Session(self) as s:
            p, choose = start_with_table(s, TABLE)
            o = origin()
            png = play_to_name_entry(s, choose)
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

    def test_a_name_holds_only_what_the_font_draws_and_moved_names_keep_their_bytes(self):
        # Hand-written in UTF-8: names beyond Latin-1 where the game's 0 enters (row 3) and below, so they move.
        rows = [(b"Rene", 900), (b"Best1", 899), (b"Best2", 898), (b"\xe2\x82\xacuro", -1),
                (b"\xf0\x9f\x98\x80 smile", -2)] + [(b"Low%d" % i, -i) for i in range(5, 10)]
        with Session(self) as s:
            p, choose = start_with_table(s, table_file(rows))
            o = origin()
            rank, _, h = name_field(s, play_to_name_entry(s, choose), o)
            self.assertEqual(rank, 3)

            # The game's font has no é: the key types nothing, the letters around it stay.
            s.key("R", "e", "n", "eacute", "e")

            def field_shows_rene(png):
                """The field holds the stored "Rene" of row 1, then the cursor block."""
                stored, field = row_ink(s, png, 0, h, o), row_ink(s, png, 3, h, o)
                block = field - stored
                if not stored or not block or not stored < field:
                    return False
                left, right = min(x for x, _ in block), max(x for x, _ in block)
                return left > max(x for x, _ in stored) and len(block) == (right - left + 1) * h
            s.wait_screenshot("name-typed", field_shows_rene, timeout=20)
            s.key("Return")
            table = s.wait_screenshot("table-after-game", lambda png: name_field(s, png, o) is None and
                                      press_any_key_shown(s, png, o))
            # Row 4 shows the name as row 1 shows "Rene", pixel for pixel.
            self.assertTrue(row_ink(s, table, 0, h, o))
            self.assertEqual(row_ink(s, table, 3, h, o), row_ink(s, table, 0, h, o))
            s.key("a")
            wait_box(s, "menu-after-game", MAIN_MENU)
            s.key("Escape")
            self.assertEqual(p.wait_exit(), 0, p.stderr())

            # The file holds what was taken, and the moved rows keep their bytes.
            with open(s.dir + "/data/ruvo.hsc", "rb") as f:
                self.assertEqual(f.read(), table_file(rows[:3] + [(b"Rene", 0)] + rows[3:9]))


if __name__ == "__main__":
    unittest.main()
