"""Where the high-score screens show what, on a screenshot: the marked row's
green outline at x 3, the name field's cursor block, the closing line."""

GREEN = (0, 255, 0)
WHITE = (255, 255, 255)

# A full table of scores no test's game reaches: however much a game scores
# (on a loaded machine a game left at once with Esc may still score), no name
# entry comes between the game and what follows it.
UNBEATABLE_SCORES = "[scores]\n" + "".join("Name%d = Best\nScore%d = 999999\n" % (i, i) for i in range(10))


def name_field(s, png, origin=(0, 0)):
    """(rank, cursor block shown, text height) of the marked row, found by its green outline
    at layout x 3 (the outline reaches 2 pixels past the text on each side, so
    the text height follows from it); None while no row is marked."""
    ox, oy = origin
    column = s.pixels(png, ox + 3, oy, 1, 480)
    greens = [y for y, px in enumerate(column) if px == GREEN]
    if not greens:
        return None
    top, bottom = greens[0], greens[-1]
    h = bottom - top - 4
    y = top + 2
    rank = (y - 50) // (h + 3)
    # The empty field's cursor: a column of white the text's height, left of x 120.
    strip = s.pixels(png, ox, oy + y, 120, h)
    block = any(all(strip[r * 120 + x] == WHITE for r in range(h)) for x in range(30, 120))
    return rank, block, h


def row_ink(s, png, rank, h, origin=(0, 0), x0=36, x1=500):
    """The white pixels (x, y) of a row's name column, relative to the row:
    x0 lies past the row number, x1 before the scores."""
    ox, oy = origin
    y = (h + 3) * rank + 50
    strip = s.pixels(png, ox + x0, oy + y, x1 - x0, h)
    return {(i % (x1 - x0), i // (x1 - x0)) for i, px in enumerate(strip) if px == WHITE}


def entry_ready(s, png, origin=(0, 0)):
    """The name dialog runs: a row is marked and its cursor shows."""
    field = name_field(s, png, origin)
    return bool(field and field[1])


def press_any_key_shown(s, png, origin=(0, 0)):
    """The closing line "Press any key to continue" stands at the bottom."""
    ox, oy = origin
    return s.mean(png, ox, oy + 470, 640, 10) > 0.01
