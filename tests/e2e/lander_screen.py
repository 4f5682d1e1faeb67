"""What the lander end-to-end tests need beyond the harness: a display the
size of the game's screen (so a screenshot is the game's frame), keys held
long enough for the game to see them, the pixels of a screenshot, and waits
for what a frame shows (the menu, a story screen, a flight, a crash).

The game reads held keys once per 60 Hz step (no edge detection): a key meant
to be seen is held for longer than a step (HOLD), and timed key sequences run
inside one xdotool command so that its own sleeps keep them exact.
"""

import ctypes
import ctypes.util
import subprocess

from harness import _wait_for

SCREEN = "320x240x24"
WIDTH, HEIGHT = 320, 240
HOLD = 0.1
STEP = 1 / 60

RED = (255, 0, 0)
GREY = (50, 50, 50)
WHITE = (255, 255, 255)
START_ROW = (140, 200, 40, 8)  # where "Start" and "Quit" are written in the title menu
QUIT_ROW = (140, 216, 40, 8)
TEXT_ROW = (0, 150, WIDTH, 10)  # the first typed line of the story screens
LIVES_AREA = (0, 12, 60, 8)  # "Lives: N" in red, shown only during a flight
PLAYFIELD_TOP = 24  # the fuel and lives lines are above this row


def autorepeat_off(session):
    """Switches the display's key repeat off: a key held for seconds would
    otherwise fill the game's keyboard buffer, and a key press there ends a
    crashed life or the game-over screen."""
    x = ctypes.CDLL(ctypes.util.find_library("X11"))
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    for name in ("XAutoRepeatOff", "XCloseDisplay"):
        getattr(x, name).argtypes = [ctypes.c_void_p]
    x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    dpy = x.XOpenDisplay(session.display.encode())
    if not dpy:
        raise AssertionError("cannot open display %s" % session.display)
    x.XAutoRepeatOff(dpy)
    x.XSync(dpy, 0)
    x.XCloseDisplay(dpy)


def xdotool(session, *args):
    """One xdotool command (with its own sleeps) on the session's display."""
    subprocess.run(["xdotool", *[str(a) for a in args]], env=session.env(), check=True, timeout=60)


def tap(session, key, hold=HOLD):
    xdotool(session, "keydown", key, "sleep", hold, "keyup", key)


class Frame:
    """The RGB pixels of a screenshot of the game's screen."""

    def __init__(self, path):
        self.path = path
        self.raw = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True,
                                  capture_output=True, timeout=60).stdout
        if len(self.raw) != WIDTH * HEIGHT * 3:
            raise AssertionError("%s is not a %dx%d screenshot" % (path, WIDTH, HEIGHT))

    def pixel(self, x, y):
        i = (y * WIDTH + x) * 3
        return tuple(self.raw[i:i + 3])

    def count(self, colour, x=0, y=0, w=WIDTH, h=HEIGHT):
        return sum(1 for j in range(y, y + h) for i in range(x, x + w) if self.pixel(i, j) == colour)

    def rows(self, y0, y1):
        """The raw bytes of rows y0 to y1 - 1, for comparing parts of frames."""
        return self.raw[WIDTH * 3 * y0:WIDTH * 3 * y1]

    def brightness(self):
        return sum(self.raw) / len(self.raw)


def frame(session, label):
    return Frame(session.screenshot(label))


def wait_frame(session, label, predicate, timeout=60):
    """Screenshots until predicate(frame) holds; returns that frame."""
    def attempt():
        f = frame(session, label)
        return f if predicate(f) else None
    return _wait_for("a frame where %s" % label, attempt, timeout, 0.05)


def wait_still_frame(session, label, predicate=lambda f: True, top=0, timeout=60):
    """Screenshots until one shows rows top and below exactly as the one before
    (nothing there moves any more) and predicate(frame) holds; returns it."""
    last = [None]

    def still(f):
        before, last[0] = last[0], f
        return before is not None and f.rows(top, HEIGHT) == before.rows(top, HEIGHT) and predicate(f)
    return wait_frame(session, label, still, timeout)


CURSOR = (126, 196)  # the title menu's cursor, the ship sprite, on Start
SHIP_W, SHIP_H = 11, 14


def ship_sprite(title, other):
    """The ship's visible pixels [(dx, dy, colour)], taken from the title
    menu's cursor: the pixels of its block that differ from another frame
    showing the bare background there."""
    x0, y0 = CURSOR
    return [(dx, dy, title.pixel(x0 + dx, y0 + dy))
            for dy in range(SHIP_H) for dx in range(SHIP_W)
            if title.pixel(x0 + dx, y0 + dy) != other.pixel(x0 + dx, y0 + dy)]


def find_ship(f, sprite, x_range=range(0, WIDTH - SHIP_W), y_range=range(0, HEIGHT - SHIP_H)):
    """The places (x, y) where the intact ship is drawn."""
    return [(x, y) for y in y_range for x in x_range
            if all(f.pixel(x + dx, y + dy) == c for dx, dy, c in sprite)]


# Every flight starts at x 160 and a ship flown without side pushes, or with
# both at once, stays in this band of columns; its landing or its wreck lies
# in the lower part of it.
SHIP_COLUMNS = range(100, 220 - SHIP_W)
GROUND_ROWS = (150, HEIGHT)


def ship_in_column(f, sprite):
    """Where the intact ship is drawn in the band of the flight."""
    return find_ship(f, sprite, SHIP_COLUMNS)


def ground_band(f):
    """The pixels of the lower part of the band, where a flight ends."""
    x0, x1 = SHIP_COLUMNS.start, SHIP_COLUMNS.stop + SHIP_W
    return [f.raw[3 * (WIDTH * y + x0):3 * (WIDTH * y + x1)] for y in range(*GROUND_ROWS)]


def start_chosen(f):
    return f.count(RED, *START_ROW) > 0 and f.count(GREY, *QUIT_ROW) > 0


def quit_chosen(f):
    return f.count(RED, *QUIT_ROW) > 0 and f.count(GREY, *START_ROW) > 0


def menu_shown(f):
    return start_chosen(f) or quit_chosen(f)


def wait_for_menu(session, label="title-menu", timeout=60):
    """The fade-in takes 255 steps (4.25 s); then the menu shows."""
    return wait_frame(session, label, menu_shown, timeout)


def story_backdrop_shown(f):
    """The prologue's or game-over's backdrop: a 100-pixel tile repeated across
    the screen (from row 200 down, columns 0 to 99 and 200 to 299 hold no
    portrait, text or ship), not the single colour of a blank screen."""
    lines = [f.raw[3 * WIDTH * y:3 * WIDTH * (y + 1)] for y in range(200, HEIGHT)]
    return (all(line[0:300] == line[600:900] for line in lines) and
            len({line[i:i + 3] for line in lines for i in range(0, 300, 3)}) > 1)


def typed_text_shown(f):
    return f.count(WHITE, *TEXT_ROW) > 0


def flight_shown(f):
    return f.count(RED, *LIVES_AREA) > 0


def lives_line(f):
    return f.rows(LIVES_AREA[1], LIVES_AREA[1] + LIVES_AREA[3])


def start_game(session):
    """Starts the game and takes Start; returns the program (the prologue
    runs) and the title menu's last frame."""
    autorepeat_off(session)
    program = session.start("lander")
    menu = wait_for_menu(session)
    tap(session, "Return")
    return program, menu
