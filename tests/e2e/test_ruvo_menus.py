"""ruvo's menus and controls editor, worked with xdotool on a private X display."""

import os
import unittest

from harness import Session
from hiscore_screen import UNBEATABLE_SCORES
from menu_screen import (CAPTURE_PROMPT, CONFIGURE_MENU, CONTROLS_MENU, MAIN_MENU, YELLOW, highlight_rows,
                         near, origin, quit_from_main_menu, shows_box, wait_box)

TITLE = "Ruvo v1.30-beta"


def lit(s, png, x, y, w, h, mode=(640, 480)):
    """Pixels of a layout rectangle that are not black."""
    ox, oy = origin(*mode)
    return sum(1 for p in s.pixels(png, ox + x, oy + y, w, h) if max(p) > 40)


def text_columns(s, png, x, y, w, h):
    """The layout columns of a rectangle holding white text pixels (the grey
    dots of the backdrop are darker)."""
    ox, oy = origin()
    pixels = s.pixels(png, ox + x, oy + y, w, h)
    return sorted({x + i % w for i, p in enumerate(pixels) if min(p) > 220})


def item_step(box, first_top):
    """The height of an item row, from the top of the first item's outline."""
    return first_top - box[1] - 16


class RuvoMenus(unittest.TestCase):
    def wait_highlight(self, s, label, box, top):
        """Screenshots until the selected item's outline starts at the layout row top."""
        return s.wait_screenshot(label, lambda png: highlight_rows(s, png, box)[:1] == [top], 10)

    def test_main_menu_box_items_highlight_and_backdrop(self):
        with Session(self) as s:
            p = s.start("ruvo")
            s.wait_window(TITLE)
            png = wait_box(s, "main-menu", MAIN_MENU)
            x, y, w, h = MAIN_MENU
            rows = highlight_rows(s, png, MAIN_MENU)
            self.assertEqual(len(rows), 2, rows)  # the red outline's top and bottom
            first, bottom = rows
            step = bottom - first + 1  # outline height: one item row
            ox, oy = origin()
            self.assertTrue(near(s.pixel(png, ox + x + 8, oy + first + 1), YELLOW))
            # Title at the top left, the two lines under it, six items.
            self.assertGreater(lit(s, png, x + 5, y + 5, 120, first - y - 20), 50)
            for item in range(6):
                self.assertGreater(lit(s, png, x + 100, first + 4 + item * step, w - 200, step - 8), 30,
                                   "item %d" % (item + 1))
            # The logo in the top part and grey dots around.
            self.assertGreater(lit(s, png, 160, 10, 320, 60), 500)
            dots = sum(1 for p in s.pixels(png, ox, oy, 640, 480) if p == (192, 192, 192))
            self.assertGreater(dots, 20)

            # Up at the first item stays, Down moves, Up moves back.
            s.key("Up")
            s.key("Down")
            self.wait_highlight(s, "second-item", MAIN_MENU, first + step)
            s.key("Up", "Up")
            png = self.wait_highlight(s, "first-item-again", MAIN_MENU, first)
            self.assertEqual(highlight_rows(s, png, MAIN_MENU), rows)

            s.key("Escape")
            self.assertEqual(p.wait_exit(), 0, p.stderr())

    def test_capturing_fire_and_back_write_ruvo_cfg(self):
        with Session(self) as s:
            p = s.start("ruvo")
            s.wait_window(TITLE)
            png = wait_box(s, "main-menu", MAIN_MENU)
            first = highlight_rows(s, png, MAIN_MENU)[0]
            s.key("Down", "Down")
            configure = first + 2 * item_step(MAIN_MENU, first)
            self.wait_highlight(s, "configure-selected", MAIN_MENU, configure)
            s.key("Return")
            wait_box(s, "configure-menu", CONFIGURE_MENU)
            s.key("Return")
            png = wait_box(s, "player1-controls", CONTROLS_MENU)
            rows = highlight_rows(s, png, CONTROLS_MENU)
            self.assertEqual(len(rows), 2, rows)
            step = rows[1] - rows[0] + 1
            x, _, w, _ = CONTROLS_MENU

            def row_text(png, row):
                return text_columns(s, png, x + 8, rows[0] + (row - 1) * step + 5, w - 16, step - 4)

            # Rows 1 to 6 hold 12 characters of label and 14 of binding, the
            # names right-aligned: centred, they start and end in nearly the
            # same columns (the font's glyphs differ a little in width).
            spans = [(row_text(png, r)[0], row_text(png, r)[-1]) for r in range(1, 7)]
            self.assertTrue(all(abs(a - spans[0][0]) <= 4 and abs(b - spans[0][1]) <= 4 for a, b in spans),
                            spans)
            fire_before = row_text(png, 6)

            # Down to Fire (row 6) and capture X.
            s.key(*["Down"] * 5)
            self.wait_highlight(s, "fire-selected", CONTROLS_MENU, rows[0] + 5 * step)
            s.key("Return")
            wait_box(s, "capture-prompt", CAPTURE_PROMPT)
            s.key("x")
            after = wait_box(s, "fire-captured", CONTROLS_MENU)
            # Blanks stand where RCONTROL's first seven letters were, and the
            # one letter X at the right end.
            fire = row_text(after, 6)
            self.assertLess(len(fire), len(fire_before) * 0.6, (fire, fire_before))
            self.assertGreater(fire[-1], x + w * 2 // 3)
            self.assertLess(fire[0], x + w // 3)
            self.assertEqual(highlight_rows(s, after, CONTROLS_MENU)[0], rows[0] + 5 * step)

            # Back (two rows down) saves and returns to the Configure menu.
            s.key("Down", "Down")
            self.wait_highlight(s, "back-selected", CONTROLS_MENU, rows[0] + 7 * step)
            s.key("Return")
            wait_box(s, "configure-again", CONFIGURE_MENU)
            with open(os.path.join(s.dir, "ruvo.cfg")) as f:
                self.assertEqual(f.read(),
                                 "[controls]\n"
                                 "Player1_Type = Keyboard\n"
                                 "Player1_Up =         UP\n"
                                 "Player1_Down =       DOWN\n"
                                 "Player1_Right =      RIGHT\n"
                                 "Player1_Left =       LEFT\n"
                                 "Player1_Fire =          X\n")

            # Esc: back to the main menu, Configure still selected; Esc again quits.
            s.key("Escape")
            png = wait_box(s, "main-menu-again", MAIN_MENU)
            self.assertEqual(highlight_rows(s, png, MAIN_MENU)[0], configure)
            s.key("Escape")
            self.assertEqual(p.wait_exit(), 0, p.stderr())

    def test_screens_and_a_game_return_to_the_main_menu_on_the_same_item(self):
        with Session(self) as s:
            p = s.start("ruvo")
            s.write_file("data/ruvo.hsc", UNBEATABLE_SCORES)  # after start() has copied data/
            s.wait_window(TITLE)
            png = wait_box(s, "main-menu", MAIN_MENU)
            first = highlight_rows(s, png, MAIN_MENU)[0]
            step = item_step(MAIN_MENU, first)

            def leave_menu(label):
                s.key("Return")
                s.wait_screenshot(label, lambda png: not shows_box(s, png, MAIN_MENU))

            def back_on(label, item):
                png = wait_box(s, label, MAIN_MENU)
                self.assertEqual(highlight_rows(s, png, MAIN_MENU)[0], first + (item - 1) * step)

            # Credits (item 5) until a key, then View High Score (item 4).
            s.key("Down", "Down", "Down", "Down")
            self.wait_highlight(s, "credits-selected", MAIN_MENU, first + 4 * step)
            leave_menu("credits")
            s.key("a")
            back_on("after-credits", 5)
            s.key("Up")
            self.wait_highlight(s, "high-score-selected", MAIN_MENU, first + 3 * step)
            leave_menu("high-scores")
            s.key("a")
            back_on("after-high-scores", 4)

            # A single-player game, left with Esc held: its score enters no
            # table of unbeatable scores, so the main menu comes straight back.
            s.key("Up", "Up", "Up")
            self.wait_highlight(s, "single-player-selected", MAIN_MENU, first)
            leave_menu("game")
            s.hold("Escape", lambda: back_on("after-game", 1))
            self.assertTrue(p.running())
            s.key("Escape")
            self.assertEqual(p.wait_exit(), 0, p.stderr())

    def test_menus_keep_their_place_on_an_800x600_screen(self):
        with Session(self) as s:
            s.write_file("ruvo.cfg", "[screen]\nwidth = 800\nheight = 600\n")
            p = s.start("ruvo")
            s.wait_window(TITLE)
            mode = (800, 600)
            png = wait_box(s, "main-menu-800x600", MAIN_MENU, mode)
            # The footer ends at x = 639 and the logo is centred on x = 320:
            # nothing of either stands right of the 640x480 layout.
            self.assertGreater(lit(s, png, 440, 460, 200, 20, mode), 50)
            self.assertEqual(lit(s, png, 640, 440, 160, 40, mode), 0)
            self.assertGreater(lit(s, png, 160, 10, 320, 60, mode), 500)
            self.assertEqual(lit(s, png, 640, 10, 160, 60, mode), 0)
            self.assertEqual(quit_from_main_menu(s, p, mode), 0, p.stderr())


if __name__ == "__main__":
    unittest.main()
