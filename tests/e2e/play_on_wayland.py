"""Plays the installed Kymora on a Wayland desktop and drives it over AT-SPI.

  play_on_wayland.py [PROGRAM [APPLICATIONS]]
      (default /usr/games/kymora and its desktop entries in /usr/share/applications)

Run by the suite on the build (its program and the desktop entry it
makes), with the machine's own Python, pyatspi and weston.  In a D-Bus
session of its own, with a runtime
folder of its own (mode 0700), it starts weston with its headless backend
and the accessibility bus, then the game with neither QT_QPA_PLATFORM nor
DISPLAY set, so that Qt has to pick Wayland by itself.  Then:

- the game runs on Qt's Wayland platform plugin and not on the X one;
- its window's application id, which docks and task switchers tie to a
  desktop entry, is the name of the installed entry that starts it (read
  from the protocol messages libwayland logs with WAYLAND_DEBUG=client);
- its window reaches the compositor: weston's screenshot shows the plot's
  green field with a trace on it;
- "Raise wave 1 period" pressed over AT-SPI steps the box from " 0" to
  " 1", the trace on the screen changes, and unless the step happens to
  leave the words as they were, the plot's description changes and a
  notification announces the new one;
- the plot's description is a sentence about the trace, and once every
  wave is stepped to its hidden period (read from the boxes that Show
  Solution fills) it says that the trace is flat;
- Help > Kymora Help opens a frame named "Kymora Help" with the help
  document in it, and its page shows on the screen;
- the game's output holds no message from Qt: no warning, no critical
  message, nothing about windows Wayland cannot place or activate.

Exits 0 when all of it holds, 1 with a FAIL line otherwise.
"""

import os
import re
import subprocess
import sys
import tempfile

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_session  # noqa: E402
from desktop_session import DESCRIPTION_CHANGED, SHOWN, announced, described, Events, fail, Session  # noqa: E402

PROGRAM = sys.argv[1] if len(sys.argv) > 1 else "/usr/games/kymora"
PLOT = "Difference trace"
FLAT = "The trace is flat on the centre line."

# Every message that passes through Qt's message handler starts with this,
# followed by its type and its category: what Qt says is told apart from
# what anything else prints.  The pattern changes only the form of Qt's
# messages; it silences none.
QT_MARK = "<qt>"
QT_MESSAGE_PATTERN = QT_MARK + " %{type} %{if-category}%{category}: %{endif}%{message}"

# A protocol message as libwayland logs it with WAYLAND_DEBUG: a time stamp
# in brackets, then (in newer versions) the queue, then the message, its
# objects named interface@id (or interface#id).
_WAYLAND_MESSAGE = re.compile(r"^\[\s*\d+\.\d+\]")
_SET_APP_ID = re.compile(r"xdg_toplevel[@#]\d+\.set_app_id\(\"([^\"]*)\"\)")
APPLICATIONS = sys.argv[2] if len(sys.argv) > 2 else "/usr/share/applications"

# The plot's colours (display/plot_picture.h): the field and the trace.
FIELD = (0, 128, 0)
TRACE = (0, 255, 0)
# Fewer white pixels than the help window's page has at its first size
# (560 by 480 less its buttons and frame).
HELP_PAGE = 100000

# What the plot says about its trace (display/trace_description.cpp).
_REACH = r"\d+ percent"
_SENTENCE = re.compile(
    r"The trace is flat on the centre line\.$"
    r"|The plot shows no trace\.$"
    r"|The trace stays (above|below) the centre line, reaching %s(, cut off at the (top|bottom))?\.$"
    r"|The trace reaches %s above and %s below the centre line"
    r"(, cut off at the (top and the bottom|top|bottom))?, and "
    r"(does not cross it|crosses it once|crosses it twice|crosses it \d+ times)\.$" % (_REACH, _REACH, _REACH))


class WaylandSession(Session):
    """A desktop on weston's headless backend instead of an X server."""

    DISPLAY_TOOLS = ("weston", "weston-screenshooter")
    SOCKET = "wayland-kymora"

    def _private_environment(self):
        env = super()._private_environment()
        # Nothing may tell Qt which platform to use, or hide what it says.
        for name in ("QT_QPA_PLATFORM", "QT_QPA_PLATFORMTHEME", "QT_LOGGING_RULES", "QT_MESSAGE_PATTERN",
                     "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_SESSION_TYPE"):
            env.pop(name, None)
            os.environ.pop(name, None)
        return env

    def start_display(self):
        """weston on its headless backend, drawing with pixman into memory.
        --debug lets weston-screenshooter read the screen back."""
        options = subprocess.run(["weston", "--help"], capture_output=True, text=True, env=self.env).stdout
        # Newer weston names its backends, older ones take the module's file.
        if re.search(r"^\s+headless\s*$", options, re.M):
            backend = ["--backend=headless"]
        elif "headless-backend.so" in options:
            backend = ["--backend=headless-backend.so"]
        else:
            fail("this weston has no headless backend:\n" + options)
        renderer = ["--renderer=pixman"] if "--renderer=" in options else ["--use-pixman"]
        runtime = self.env["XDG_RUNTIME_DIR"]
        os.chmod(runtime, 0o700)
        self.start("weston", ["weston"] + backend + renderer +
                   ["--socket=" + self.SOCKET, "--no-config", "--idle-time=0", "--debug",
                    "--width=1024", "--height=768"])
        self.wait(lambda: os.path.exists(os.path.join(runtime, self.SOCKET)), "weston to open its socket")
        self.env["WAYLAND_DISPLAY"] = os.environ["WAYLAND_DISPLAY"] = self.SOCKET

    def start_program(self, path):
        env = dict(self.env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_MESSAGE_PATTERN=QT_MESSAGE_PATTERN,
                   WAYLAND_DEBUG="client")
        self.program = self.start("kymora", [path], env=env)
        return self.wait_for_application()

    def screenshot(self):
        """The whole screen as weston shows it: (width, height, RGB bytes)."""
        with tempfile.TemporaryDirectory(dir=self.work) as folder:
            shot = subprocess.run(["weston-screenshooter"], cwd=folder, env=self.env, capture_output=True,
                                  text=True, timeout=desktop_session.DEADLINE)
            files = [f for f in os.listdir(folder) if f.endswith(".png")]
            if shot.returncode != 0 or len(files) != 1:
                fail("weston-screenshooter took no screenshot (status %d): %s%s"
                     % (shot.returncode, shot.stdout, shot.stderr))
            with Image.open(os.path.join(folder, files[0])) as image:
                rgb = image.convert("RGB")
                return rgb.width, rgb.height, rgb.tobytes()


def plot_on_screen(shot):
    """Where the plot's field is on the screen and which of its pixels the
    trace lights: (bounding box of the field, set of trace pixels in it),
    or None when no field of the plot's size is on the screen."""
    width, height, rgb = shot
    field = bytes(FIELD)
    xs, ys = [], []
    for y in range(height):
        line = rgb[y * width * 3:(y + 1) * width * 3]
        first = line.find(field)
        while first >= 0 and first % 3:
            first = line.find(field, first + 1)
        if first < 0:
            continue
        last = line.rfind(field)
        while last >= 0 and last % 3:
            last = line.rfind(field, 0, last + 2)
        xs += [first // 3, last // 3]
        ys.append(y)
    # The field is 513 by 193 pixels less its frame at scale 1; anything
    # much smaller is not the plot.
    if not ys or max(xs) - min(xs) < 400 or max(ys) - min(ys) < 150:
        return None
    box = (min(xs), min(ys), max(xs), max(ys))
    trace = set()
    for y in range(box[1], box[3] + 1):
        for x in range(box[0], box[2] + 1):
            i = (y * width + x) * 3
            if rgb[i:i + 3] == bytes(TRACE):
                trace.add((x, y))
    return box, trace


def white_pixels(shot):
    """How many pixels of the screen are white, as a page of text is."""
    rgb = shot[2]
    return sum(1 for pixel in zip(rgb[0::3], rgb[1::3], rgb[2::3]) if pixel == (255, 255, 255))




def qt_messages(log):
    """Each message of Qt's in the program's output, with the lines that
    continue it; and every other line."""
    messages, other = [], []
    for line in log.splitlines():
        if _WAYLAND_MESSAGE.match(line):
            continue
        if line.startswith(QT_MARK):
            messages.append(line[len(QT_MARK):].strip())
        elif messages and line.startswith((" ", "\t")):
            messages[-1] += "\n" + line
        elif line.strip():
            other.append(line)
    return messages, other


def check_quiet(session, when):
    """Fails when Qt has said anything at all.  Qt's own debug categories
    are off unless asked for, so what it prints here is a warning, a
    critical message, or a notice about the session it does not like."""
    messages, other = qt_messages(session.log_of("kymora"))
    if messages:
        fail("Qt printed %d message(s) %s:\n  %s" % (len(messages), when, "\n  ".join(messages)))
    # Lines that did not come through Qt's handler, yet look like Qt's own.
    suspect = [line for line in other if line.startswith("qt.") or "Warning" in line or "QWayland" in line]
    if suspect:
        fail("warnings on the program's output %s:\n  %s" % (when, "\n  ".join(suspect)))
    return other


def on_wayland(pid):
    """Which of Qt's platform plugins the process has loaded."""
    with open("/proc/%d/maps" % pid) as maps:
        text = maps.read()
    return "libqwayland" in text, "libqxcb" in text


def launcher_entry(program):
    """The name of the installed desktop entry that starts the program."""
    name = os.path.basename(program)
    found = []
    for entry in sorted(os.listdir(APPLICATIONS)):
        if entry.endswith(".desktop"):
            with open(os.path.join(APPLICATIONS, entry), encoding="utf-8") as f:
                if any(line.strip() in ("Exec=" + name, "Exec=" + program) for line in f):
                    found.append(entry[:-len(".desktop")])
    if len(found) != 1:
        fail("%s holds %d desktop entries that start %s: %s" % (APPLICATIONS, len(found), name, found))
    return found[0]


def press(session, acc, what):
    action = acc.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if "Press" not in names:
        fail("%s offers no Press action, only %s" % (what, names))
    if not action.doAction(names.index("Press")):
        fail("the Press action of %s was refused" % what)


def play(session):
    pyatspi = session._pyatspi
    app = session.start_program(PROGRAM)
    pid = session.program.pid
    events = Events(session, DESCRIPTION_CHANGED, SHOWN)
    print("Kymora is on the accessibility bus: toolkit %s %s"
          % (app.get_toolkit_name(), app.get_toolkit_version()))

    # --- Qt chose Wayland by itself --------------------------------------------
    wayland, xcb = session.wait(lambda: on_wayland(pid)[0] and on_wayland(pid),
                                "Kymora to load Qt's Wayland platform plugin")
    if xcb:
        fail("Kymora loaded Qt's X11 platform plugin as well")
    print("Kymora runs on Qt's Wayland platform plugin")
    entry = launcher_entry(PROGRAM)
    app_ids = session.wait(lambda: _SET_APP_ID.findall(session.log_of("kymora")),
                           "Kymora's window to name its application id")
    if set(app_ids) != {entry}:
        fail("Kymora's window names the application id(s) %s, not %r, its desktop entry's name"
             % (sorted(set(app_ids)), entry))
    print("its window's application id is %r, the name of its desktop entry" % entry)

    frame = session.find("Kymora", pyatspi.ROLE_FRAME)
    session.wait(lambda: session.has_state(frame, pyatspi.STATE_SHOWING), "Kymora's window to show")
    plot = session.find(PLOT, pyatspi.ROLE_CHART)
    box1 = session.find("Wave 1 period", pyatspi.ROLE_TEXT)
    raise1 = session.find("Raise wave 1 period", pyatspi.ROLE_PUSH_BUTTON)
    fresh = session.wait(lambda: session.description(plot), "the plot to describe the fresh game")
    if not _SENTENCE.match(fresh):
        fail("the plot's description is not a sentence about the trace: %r" % fresh)

    # --- The window reaches the screen -----------------------------------------
    before = session.wait(lambda: plot_on_screen(session.screenshot()),
                          "the plot's field to show on weston's screen")
    box, trace = before
    if not trace:
        fail("the plot's field is on the screen but no trace is drawn on it")
    print("on the screen: the plot's field spans %s, the trace lights %d pixels of it" % (box, len(trace)))

    # --- An arrow steps the box and the plot redraws ----------------------------
    if session.text(box1) != " 0":
        fail("wave 1's box starts at %r, not ' 0'" % session.text(box1))
    mark = events.mark()
    press(session, raise1, "wave 1's raise button")
    session.wait(lambda: session.text(box1) == " 1", "wave 1's box to step from ' 0' to ' 1'")
    now = session.description(plot)
    if now == fresh:
        # A step can leave the words as they were; the trace on the screen
        # must change all the same, and the next step is announced.
        print("the step to 1 left the description as it was: %r" % now)
    else:
        event = session.wait(lambda: described(events, mark, plot, lambda t: t == now),
                             "the plot to raise a description change after the step")
        notice = session.wait(lambda: announced(events, mark, now), "a notification announcing %r" % now)
        print("after the step: %s from the plot, and a %s saying %r" % (event["type"], notice["role"], now))
    if not _SENTENCE.match(now):
        fail("the plot's description is not a sentence about the trace: %r" % now)
    def redrawn():
        seen = plot_on_screen(session.screenshot())
        return seen if seen and seen[1] != trace else None

    after = session.wait(redrawn, "the trace on the screen to change after the step")
    print("on the screen: the trace now lights %d pixels; %d of them are new"
          % (len(after[1]), len(after[1] - trace)))
    check_quiet(session, "while the game started and stepped a wave")

    # --- Solved over AT-SPI, the plot says so ----------------------------------
    press(session, session.find("Show Solution", pyatspi.ROLE_MENU_ITEM), "Game > Show Solution")
    waves = [n for n in range(1, 7)
             if session.has_state(session.find("Wave %d period" % n, pyatspi.ROLE_TEXT), pyatspi.STATE_SHOWING)]
    if len(waves) != 3:
        fail("a fresh game plays 3 waves, the window shows boxes for %s" % waves)
    mark = events.mark()
    for n in waves:
        hidden_box = session.find("Wave %d hidden period" % n, pyatspi.ROLE_TEXT)
        hidden = session.wait(lambda: session.has_state(hidden_box, pyatspi.STATE_SHOWING)
                              and session.text(hidden_box).strip(),
                              "Show Solution to fill wave %d's hidden period" % n)
        if not re.fullmatch(r"\d+", hidden) or not 1 <= int(hidden) <= 15:
            fail("wave %d's hidden period %r is no whole number from 1 to 15" % (n, hidden))
        setting = session.find("Wave %d period" % n, pyatspi.ROLE_TEXT)
        for _ in range(16):
            value = int(session.text(setting))
            if value == int(hidden):
                break
            name = "%s wave %d period" % ("Raise" if value < int(hidden) else "Lower", n)
            press(session, session.find(name, pyatspi.ROLE_PUSH_BUTTON), name)
            session.wait(lambda: int(session.text(setting)) != value, "%s to step the box" % name)
        else:
            fail("wave %d's box never reached its hidden period %s" % (n, hidden))
    event = session.wait(lambda: described(events, mark, plot, lambda t: t == FLAT),
                         "the plot to describe a flat trace once every wave is matched")
    if session.description(plot) != FLAT:
        fail("the plot no longer says what it announced: %r" % session.description(plot))
    session.wait(lambda: announced(events, mark, FLAT), "a notification announcing the flat trace")
    print("solved over AT-SPI: the plot's description is %r, and so was the notification" % FLAT)

    # --- Help > Kymora Help ---------------------------------------------------
    blank = white_pixels(session.screenshot())
    press(session, session.find("Kymora Help", pyatspi.ROLE_MENU_ITEM), "Help > Kymora Help")

    def help_window():
        for i in range(app.childCount):
            window = app.getChildAtIndex(i)
            if window is not None and window.name == "Kymora Help" and window.getRole() == pyatspi.ROLE_FRAME \
                    and session.has_state(window, pyatspi.STATE_SHOWING):
                return window
        return None

    window = session.wait(help_window, "a frame named 'Kymora Help' to open")

    def document_text():
        # The document is the window's one control with text in it (a
        # read-only browser is a label to AT-SPI).
        def has_text(acc):
            try:
                return acc.queryText().characterCount > 0
            except NotImplementedError:
                return False
        found = pyatspi.utils.findDescendant(window, has_text, True)
        return found and session.text(found)

    text = session.wait(document_text, "the help window to show a document")
    if "Help is not available" in text or "Kymora" not in text:
        fail("the help window does not show the help document:\n%s" % text[:400])
    print("Help > Kymora Help opened the frame %r, showing %d characters of the help document"
          % (window.name, len(text)))

    # The document's white page reaches the screen; by then the compositor
    # has shown the window, and Qt has said whatever it had to say about it.
    def page_shown():
        white = white_pixels(session.screenshot())
        return white - blank if white - blank > HELP_PAGE else None

    page = session.wait(page_shown, "the help window's page to show on weston's screen")
    print("on the screen: %d more white pixels with the help window open" % page)
    other = check_quiet(session, "by the end of the game")
    for line in other:
        print("note: output that is not Qt's: %s" % line)
    print("played on Wayland over AT-SPI; Qt said nothing")


if __name__ == "__main__":
    desktop_session.main(play, session_class=WaylandSession)
