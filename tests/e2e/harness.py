"""End-to-end test harness: the real programs on a private X display.

Use it from a unittest test file in this directory (see test_ruvo_startup.py):

    from harness import Session

    class MyTest(unittest.TestCase):
        def test_something(self):
            with Session(self) as s:                 # private Xvfb, cleaned up on exit
                s.write_file("ruvo.cfg", "[screen]\\ncolor = 32\\n")
                p = s.start("ruvo")                  # runs a private copy of build/bin/ruvo
                wid = s.wait_window("Ruvo v1.30-beta")   # xdotool search --name
                s.key("Escape"); s.keydown("Up"); s.keyup("Up")
                s.hold("Escape", lambda: wait_box(s, "menu", MAIN_MENU))  # held until what it brings
                png = s.screenshot("menu")           # import -window root
                self.assertEqual(s.pixel(png, 10, 10), (0, 0, 0))
                box = p.wait_message_box()           # the library's xmessage child
                self.assertEqual(box.text, "Can't set graphics mode!\\n")
                box.close()
                self.assertEqual(p.wait_exit(), 255)

A test waits for states, never for times: a screenshot that shows something,
a window title, a message box, a line of a probe's output, a file, an exit. A
key is held until the state it brings about (Session.hold). Only what is
itself the case is timed: a hold of a stated length (a number of steps of
thrust, best inside one xdotool command, whose own sleeps keep it exact), a
stretch of play, or a window in which something must not happen or is
measured (then the test says so).

Every wait takes a timeout (seconds) and fails the test when it runs out; the
Session kills every process it started (the programs with their children, and
Xvfb) when the `with` block ends, whether the test passed, failed or timed out.

Each Session has its own program directory: the program is a symlink to the
built one and data/ a copy of build/bin/data, so a test's "ruvo.cfg", scores or
colour-table cache never touch the build tree or another test. Windows that
live only a moment are caught by s.titles_seen(), which records every window
title set on the display since the Session began.

The test probes (game_run, hiscore_probe, input_probe, drs_probe: see probes/) are started
the same way; they are built in the tests' build tree, not beside the games.
The CTest entries set RUVO_BIN_DIR (where the games and their data are),
RUVO_PROBE_DIR (where the probes are) and RUVO_E2E_ARTIFACTS (where
screenshots and program output are kept).
"""

import ctypes
import ctypes.util
import os
import select
import shutil
import signal
import subprocess
import tempfile
import threading
import time

_BUILD = os.path.join(os.path.dirname(__file__), "..", "..", "build")
BIN_DIR = os.environ.get("RUVO_BIN_DIR", os.path.join(_BUILD, "bin"))
PROBE_DIR = os.environ.get("RUVO_PROBE_DIR", os.path.join(_BUILD, "tests", "e2e", "probes"))
PLAYER_PROGRAMS = ("ruvo", "lander")  # in BIN_DIR; every other program is a probe in PROBE_DIR
ARTIFACTS = os.environ.get("RUVO_E2E_ARTIFACTS", os.path.join(tempfile.gettempdir(), "ruvo-e2e"))
SCREEN = "1024x768x24"
_sessions = 0  # numbers the sessions of one test process, for artifact names


_libc = ctypes.CDLL(None, use_errno=True)
_PR_SET_PDEATHSIG = 1


def _die_with_parent():
    """Child side of fork: own process group, killed if the test process dies."""
    _libc.prctl(_PR_SET_PDEATHSIG, int(signal.SIGKILL), 0, 0, 0)
    os.setsid()


def _wait_for(what, predicate, timeout, interval=0.02):
    """Polls predicate() until it returns something true; AssertionError on timeout."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out after %.1f s waiting for %s" % (timeout, what))
        time.sleep(interval)


class MessageBox:
    """The library's message box: an xmessage child of the program."""

    def __init__(self, pid, text):
        self.pid = pid
        self.text = text  # exactly as the program passed it (from /proc/PID/cmdline)

    def close(self):
        """Ends the box by its process id, as if OK had been pressed."""
        try:
            os.kill(self.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass


class Program:
    """One started program. Its stdout and stderr go to files (read with .stdout(), .stderr())."""

    def __init__(self, argv, cwd, env, log_base):
        self.argv = argv
        self._out_path = log_base + ".stdout"
        self._err_path = log_base + ".stderr"
        with open(self._out_path, "wb") as out, open(self._err_path, "wb") as err:
            self.proc = subprocess.Popen(argv, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                                         stdout=out, stderr=err, preexec_fn=_die_with_parent)
        self.pid = self.proc.pid

    def stdout(self):
        with open(self._out_path, "rb") as f:
            return f.read().decode("latin-1")

    def stderr(self):
        with open(self._err_path, "rb") as f:
            return f.read().decode("latin-1")

    def running(self):
        return self.proc.poll() is None

    def wait_exit(self, timeout=60):
        """The exit status (0..255; -N for a signal N); fails the test when it takes too long."""
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError("%s still running after %.1f s" % (self.argv[0], timeout)) from None

    def message_box(self):
        """The open message box, or None."""
        found = subprocess.run(["pgrep", "-a", "-P", str(self.pid), "xmessage"],
                               capture_output=True, text=True).stdout.split()
        if not found:
            return None
        pid = int(found[0])
        try:
            with open("/proc/%d/cmdline" % pid, "rb") as f:
                args = f.read().split(b"\0")
        except FileNotFoundError:
            return None
        return MessageBox(pid, args[-2].decode("latin-1") if len(args) >= 2 else "")

    def wait_message_box(self, timeout=60):
        def box():
            if not self.running():
                raise AssertionError("%s exited (%s) without a message box" %
                                     (self.argv[0], self.proc.returncode))
            return self.message_box()
        return _wait_for("a message box", box, timeout)

    def kill(self):
        """Kills the program and everything it started (its own process group).

        The group id stays reserved while any member lives, so this also reaches
        a message box left behind by a program that has already exited."""
        try:
            os.killpg(self.pid, signal.SIGKILL)
        except (ProcessLookupError, PermissionError):
            pass
        try:
            self.proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            pass


class _TitleWatcher(threading.Thread):
    """Records every window title set on a display, even of windows that vanish at once.

    It listens for new windows on the root, and for each one grabs the server
    while it subscribes to property changes and reads the current name, so no
    title set afterwards is missed."""

    CREATE_NOTIFY, PROPERTY_NOTIFY = 16, 28
    SUBSTRUCTURE_NOTIFY_MASK, PROPERTY_CHANGE_MASK = 1 << 19, 1 << 22

    def __init__(self, display):
        super().__init__(daemon=True)
        self.titles = []
        self._lock = threading.Lock()
        self._stopping = threading.Event()
        x = ctypes.CDLL(ctypes.util.find_library("X11"))
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        for name in ("XDefaultRootWindow",):
            getattr(x, name).restype = ctypes.c_ulong
            getattr(x, name).argtypes = [ctypes.c_void_p]
        x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        x.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
        x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        for name in ("XPending", "XConnectionNumber", "XGrabServer", "XUngrabServer", "XSync",
                     "XCloseDisplay", "XFlush"):
            getattr(x, name).argtypes = [ctypes.c_void_p] + ([ctypes.c_int] if name == "XSync" else [])
        x.XFree.argtypes = [ctypes.c_void_p]
        # A window that is gone before we look at it is no error for us.
        self._handler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
        x.XSetErrorHandler(self._handler)
        self._x = x
        self._dpy = x.XOpenDisplay(display.encode())
        if not self._dpy:
            raise AssertionError("cannot open display %s to watch titles" % display)
        x.XSelectInput(self._dpy, x.XDefaultRootWindow(self._dpy), self.SUBSTRUCTURE_NOTIFY_MASK)
        x.XSync(self._dpy, 0)

    def _read_name(self, window):
        name = ctypes.c_char_p()
        if self._x.XFetchName(self._dpy, window, ctypes.byref(name)) and name.value is not None:
            title = name.value.decode("latin-1")
            self._x.XFree(name)
            with self._lock:
                if not self.titles or self.titles[-1] != title:
                    self.titles.append(title)

    def run(self):
        x, dpy = self._x, self._dpy
        event = (ctypes.c_long * 24)()
        fd = x.XConnectionNumber(dpy)
        while not self._stopping.is_set():
            if not x.XPending(dpy):
                select.select([fd], [], [], 0.05)
                continue
            x.XNextEvent(dpy, event)
            kind = event[0] & 0xffffffff
            if kind == self.CREATE_NOTIFY:
                window = event[5]
                x.XGrabServer(dpy)
                x.XSelectInput(dpy, window, self.PROPERTY_CHANGE_MASK)
                self._read_name(window)
                x.XUngrabServer(dpy)
                x.XFlush(dpy)
            elif kind == self.PROPERTY_NOTIFY:
                self._read_name(event[4])
        x.XCloseDisplay(dpy)

    def stop(self):
        self._stopping.set()
        self.join(timeout=5)

    def seen(self):
        with self._lock:
            return list(self.titles)


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


def _grab_rgb(display, x, y, w, h):
    """The (r, g, b) bytes of an area of a 24-bit display's root window, row by row."""
    xlib = ctypes.CDLL(ctypes.util.find_library("X11"))
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XDefaultRootWindow.restype = ctypes.c_ulong
    xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    xlib.XGetImage.restype = ctypes.POINTER(_XImage)
    xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                               ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    xlib.XFree.argtypes = [ctypes.c_void_p]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    dpy = xlib.XOpenDisplay(display.encode())
    if not dpy:
        raise AssertionError("cannot open display %s for a screenshot" % display)
    try:
        ZPIXMAP, ALL_PLANES = 2, 0xffffffff
        image = xlib.XGetImage(dpy, xlib.XDefaultRootWindow(dpy), x, y, w, h, ALL_PLANES, ZPIXMAP)
        if not image:
            raise AssertionError("XGetImage failed")
        img = image.contents
        if img.bits_per_pixel != 32 or img.byte_order != 0:
            raise AssertionError("unexpected image layout: %d bits" % img.bits_per_pixel)
        raw = ctypes.string_at(img.data, img.bytes_per_line * h)
        out = bytearray()
        for row in range(h):
            line = raw[row * img.bytes_per_line:row * img.bytes_per_line + 4 * w]
            rgb = bytearray(3 * w)
            rgb[0::3], rgb[1::3], rgb[2::3] = line[2::4], line[1::4], line[0::4]
            out += rgb
        xlib.XFree(img.data)
        xlib.XFree(image)
        return bytes(out)
    finally:
        xlib.XCloseDisplay(dpy)


class Session:
    """A private Xvfb display, a private program directory and the programs started there."""

    def __init__(self, test, screen=SCREEN, shot_area=None):
        """shot_area (x, y, w, h): screenshots hold only that part of the
        screen, its corner at (0, 0) of the picture; for X screens wider or
        taller than ImageMagick reads (16000 pixels)."""
        global _sessions
        _sessions += 1
        self.name = "%s-%d" % (test.id().split(".")[-1] if test is not None else "session", _sessions)
        self.screen = screen
        self.shot_area = shot_area
        self.programs = []
        self.xvfb = None
        self.display = None
        self.dir = None
        self._watcher = None

    # --- set-up and clean-up -------------------------------------------------
    def __enter__(self):
        try:
            self.dir = tempfile.mkdtemp(prefix="ruvo-e2e-")
            self._start_xvfb()
            self._watcher = _TitleWatcher(self.display)
            self._watcher.start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def close(self):
        for p in self.programs:
            p.kill()
        if self._watcher is not None:
            self._watcher.stop()
            self._watcher = None
        if self.xvfb is not None:
            self.xvfb.kill()
            self.xvfb.wait(timeout=5)
            self.xvfb = None
        if self.dir is not None:
            shutil.rmtree(self.dir, ignore_errors=True)
            self.dir = None

    def _start_xvfb(self):
        read_fd, write_fd = os.pipe()
        try:
            self.xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", self.screen, "-nolisten", "tcp"],
                pass_fds=(write_fd,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL, preexec_fn=_die_with_parent)
            os.close(write_fd)
            write_fd = -1
            data = b""
            deadline = time.monotonic() + 20
            while not data.endswith(b"\n"):
                left = deadline - time.monotonic()
                if left <= 0 or not select.select([read_fd], [], [], left)[0]:
                    raise AssertionError("Xvfb did not report a display")
                chunk = os.read(read_fd, 64)
                if not chunk:
                    raise AssertionError("Xvfb exited before reporting a display")
                data += chunk
            self.display = ":" + data.decode().strip()
        finally:
            os.close(read_fd)
            if write_fd >= 0:
                os.close(write_fd)

    def kill_display(self, sig=signal.SIGKILL):
        """Ends the X server under the programs (SIGTERM: the server shuts down
        as at the end of a session; SIGKILL: it dies) and waits until it is gone.
        The title recorder is stopped first: its own connection to the server
        would otherwise take the test process down with Xlib's default handler."""
        if self._watcher is not None:
            self._watcher.stop()
            self._watcher = None
        self.xvfb.send_signal(sig)
        self.xvfb.wait(timeout=10)

    # --- programs -------------------------------------------------------------
    def env(self, with_display=True):
        env = dict(os.environ)
        env.pop("DISPLAY", None)
        if with_display:
            env["DISPLAY"] = self.display
        return env

    def write_file(self, name, content):
        """Writes a file (str or bytes) into the program directory."""
        path = os.path.join(self.dir, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(content.encode("latin-1") if isinstance(content, str) else content)
        return path

    def start(self, program="ruvo", args=(), with_display=True, env=None):
        """Starts a private copy of build/bin/PROGRAM, or of a probe (its directory holds the
        test's files and a copy of the game's data)."""
        target = os.path.join(self.dir, program)
        if not os.path.exists(target):
            built = BIN_DIR if program in PLAYER_PROGRAMS else PROBE_DIR
            os.symlink(os.path.abspath(os.path.join(built, program)), target)
            for data in ("data", "lander.dat"):
                src = os.path.join(BIN_DIR, data)
                dst = os.path.join(self.dir, data)
                if os.path.isdir(src) and not os.path.exists(dst):
                    shutil.copytree(src, dst)
                elif os.path.isfile(src) and not os.path.exists(dst):
                    shutil.copy(src, dst)
        run_env = self.env(with_display)
        run_env.update(env or {})
        os.makedirs(ARTIFACTS, exist_ok=True)
        log_base = os.path.join(ARTIFACTS, "%s-%s-%d" % (self.name, program, len(self.programs)))
        p = Program([target] + list(args), self.dir, run_env, log_base)
        self.programs.append(p)
        return p

    # --- the display ------------------------------------------------------------
    def _run(self, argv, timeout=60):
        return subprocess.run(argv, env=self.env(), capture_output=True, text=True, timeout=timeout)

    def windows(self, title):
        """Ids of the windows whose name matches the regular expression (xdotool search --name)."""
        return [int(w) for w in self._run(["xdotool", "search", "--name", title]).stdout.split()]

    def wait_window(self, title, timeout=60):
        found = _wait_for("a window named %r" % title, lambda: self.windows(title), timeout, 0.05)
        return found[0]

    def titles_seen(self):
        """Every window title set on this display so far, in order."""
        return self._watcher.seen()

    def wait_title(self, title, timeout=60):
        _wait_for("the title %r" % title, lambda: title in self.titles_seen(), timeout)

    def key(self, *keys):
        """Presses and releases each key (xdotool key names: Escape, Return, Up, space, a ...)."""
        self._run(["xdotool", "key", "--delay", "50"] + list(keys))

    def keydown(self, key):
        self._run(["xdotool", "keydown", key])

    def keyup(self, key):
        self._run(["xdotool", "keyup", key])

    def hold(self, key, until):
        """Holds key down while until() waits for what the key brings about (e.g. a
        screen, a line of output); releases it even when the wait fails. Returns
        until()'s result."""
        self.keydown(key)
        try:
            return until()
        finally:
            self.keyup(key)

    def screenshot(self, label):
        """Saves the whole screen as ARTIFACTS/<test>-<label>.png and returns its path."""
        os.makedirs(ARTIFACTS, exist_ok=True)
        path = os.path.join(ARTIFACTS, "%s-%s.png" % (self.name, label))
        if self.shot_area is not None:
            w, h = self.shot_area[2:]
            result = subprocess.run(["convert", "-size", "%dx%d" % (w, h), "-depth", "8", "rgb:-", path],
                                    input=_grab_rgb(self.display, *self.shot_area), capture_output=True,
                                    timeout=60)
            if result.returncode != 0:
                raise AssertionError("screenshot failed: %r" % result.stderr)
            return path
        result = self._run(["import", "-window", "root", path])
        if result.returncode != 0:
            raise AssertionError("screenshot failed: " + result.stderr)
        return path

    def wait_screenshot(self, label, predicate, timeout=60):
        """Takes screenshots until predicate(path) holds (e.g. a window has drawn); returns the path."""
        return _wait_for("a screenshot where %s" % label,
                         lambda: (lambda png: png if predicate(png) else None)(self.screenshot(label)),
                         timeout, 0.1)

    @staticmethod
    def mean(png, x, y, w, h):
        """The mean brightness (0.0 black .. 1.0 white) of a rectangle of a screenshot."""
        out = subprocess.run(["convert", png, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "-colorspace", "Gray",
                              "-format", "%[fx:mean]", "info:"], capture_output=True, text=True, timeout=60)
        return float(out.stdout)

    @staticmethod
    def pixels(png, x, y, w, h):
        """The (r, g, b) pixels of a rectangle of a screenshot, row by row, 0..255 each."""
        out = subprocess.run(["convert", png, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage",
                              "-depth", "8", "rgb:-"], capture_output=True, timeout=60).stdout
        return [tuple(out[i:i + 3]) for i in range(0, len(out) - 2, 3)]

    @staticmethod
    def pixel(png, x, y):
        """The (r, g, b) of one pixel of a screenshot."""
        return Session.pixels(png, x, y, 1, 1)[0]
