"""Where ruvo's menus sit on a screenshot, for the end-to-end tests.

The library's X11 fullscreen driver centres the display mode on the X screen,
and the menus keep their 640x480 layout in the mode's top-left corner, so a
layout point (x, y) is at origin + (x, y) on the screenshot."""

from harness import SCREEN

BOX_GREY = (127, 127, 127)  # the frame of every menu box: half of white
RED, YELLOW = (255, 0, 0), (255, 255, 0)


def near(pixel, colour, tolerance=16):
    """Colours match within what 8-, 15- and 16-bit modes make of them."""
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, colour))

# Layout boxes (x, y, w, h) of the menus.
MAIN_MENU = (150, 200, 340, 260)
CONFIGURE_MENU = (150, 210, 340, 230)
CONTROLS_MENU = (60, 135, 520, 325)
CAPTURE_PROMPT = (20, 240, 600, 60)


def origin(mode_w=640, mode_h=480, screen=SCREEN):
    """Where the mode's top-left corner is on an X screen of the given size."""
    screen_w, screen_h = (int(v) for v in screen.split("x")[:2])
    return (screen_w - mode_w) // 2, (screen_h - mode_h) // 2


def shows_box(s, png, box, mode=(640, 480)):
    """True when the frame of the box is drawn at its layout place: its corners
    are grey and the points just outside them are not (boxes share edges)."""
    ox, oy = origin(*mode, s.screen)
    x, y, w, h = box
    corners = [(x, y), (x + w - 1, y), (x, y + h - 1), (x + w - 1, y + h - 1)]
    outside = [(x, y - 1), (x - 1, y), (x + w - 1, y - 1), (x, y + h)]
    return (all(near(s.pixel(png, ox + cx, oy + cy), BOX_GREY) for cx, cy in corners) and
            not any(near(s.pixel(png, ox + cx, oy + cy), BOX_GREY) for cx, cy in outside))


def highlight_rows(s, png, box, mode=(640, 480)):
    """The layout rows where the red outline of the selected item crosses
    the column 8 pixels inside the box's left edge: its top and bottom."""
    ox, oy = origin(*mode, s.screen)
    x, y, w, h = box
    column = s.pixels(png, ox + x + 8, oy + y, 1, h)
    return [y + i for i, p in enumerate(column) if near(p, RED, 40)]


def wait_box(s, label, box, mode=(640, 480), timeout=60):
    """Screenshots until the menu's box stands at its place; returns the screenshot."""
    return s.wait_screenshot(label, lambda png: shows_box(s, png, box, mode), timeout)


def quit_from_main_menu(s, p, mode=(640, 480), timeout=60):
    """Waits for the main menu, quits with Esc; returns the exit status."""
    wait_box(s, "main-menu", MAIN_MENU, mode, timeout)
    s.key("Escape")
    return p.wait_exit(timeout)
