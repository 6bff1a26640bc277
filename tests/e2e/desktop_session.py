"""A private desktop for the end-to-end tests that use Kymora the way
assistive technology does.

A test script calls `Session.open()` first: the script then runs in a D-Bus
session of its own (dbus-run-session), with an X server (Xvfb), the
accessibility bus of at-spi2-core, and temporary home and runtime folders,
so that nothing of the machine's own desktop is read or changed.  The
session starts Kymora with its accessibility bridge switched on, finds its
controls over AT-SPI (Debian's pyatspi), records the events it raises, and
drives it with the keyboard through xdotool.

Every wait polls for the condition it needs until a generous deadline: the
tests run on loaded machines and under AddressSanitizer.
"""

import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import tty

# Seconds to wait for anything the program or a desktop service has to do.
# A sanitizer build of the program is several times slower than a plain one.
DEADLINE = float(os.environ.get("KYMORA_E2E_DEADLINE", "60"))

FOCUSED = "object:state-changed:focused"
DESCRIPTION_CHANGED = "object:property-change:accessible-description"
SHOWN = "object:state-changed:showing"

_PRIVATE_BUS_MARK = "KYMORA_E2E_PRIVATE_BUS"
_BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"


class Failure(Exception):
    """What the test found wrong; the script prints it and fails."""


def fail(message):
    raise Failure(message)


def require(tools, modules=()):
    """Fails loudly unless every tool and Python module is there: these tests
    must never pass by not running.  scripts/dev.sh installs them all."""
    missing = [t for t in tools if not (os.path.isabs(t) and os.access(t, os.X_OK)) and not shutil.which(t)]
    for module in modules:
        try:
            __import__(module)
        except ImportError:
            missing.append("python module " + module)
    if missing:
        print("FAIL: cannot run without " + ", ".join(missing) + " (scripts/dev.sh installs them)",
              file=sys.stderr)
        sys.exit(1)


# Ways to run a program in a process namespace of its own, with a /proc
# that shows only its processes, best first.  In a chroot, whose / is no
# mount point, unshare's --mount-proc fails (it makes / private first);
# there the chroot's own /proc is made private in the new mount namespace
# and mounted anew.
_NAMESPACES = (
    ["unshare", "--pid", "--fork", "--kill-child", "--mount-proc"],
    ["unshare", "--pid", "--fork", "--kill-child", "--mount", "--propagation", "unchanged",
     "sh", "-c", 'mount --make-private /proc && mount -t proc proc /proc && exec "$@"', "sh"],
)


def _process_namespace():
    """The command prefix of the first way in _NAMESPACES that works here,
    or None."""
    for prefix in _NAMESPACES:
        if subprocess.run(prefix + ["true"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0:
            return prefix
    return None


_X_SERVER_MARK = "KYMORA_E2E_XVFB_RUN"


def run_in_x_server():
    """Runs this script again under xvfb-run, on a private Xvfb on a free
    display, unless it already runs there; returns only there.  The server
    must not reset when its last client leaves: clients come and go while
    the desktop starts (the accessibility bus launcher, for one), and one
    that connects during a reset is turned away."""
    if os.environ.get(_X_SERVER_MARK):
        return
    require(["xvfb-run"])
    env = dict(os.environ, **{_X_SERVER_MARK: "1"})
    env.pop("DISPLAY", None)
    os.execvpe("xvfb-run", ["xvfb-run", "--auto-servernum",
                            "--server-args=-screen 0 1024x768x24 -nolisten tcp -noreset",
                            sys.executable] + sys.argv, env)


def run_in_private_bus():
    """Runs this script again inside a D-Bus session of its own, unless it
    already runs in one; returns only inside it."""
    if os.environ.get(_PRIVATE_BUS_MARK):
        return
    require(["dbus-run-session"])
    env = dict(os.environ, **{_PRIVATE_BUS_MARK: "1"})
    os.execvpe("dbus-run-session", ["dbus-run-session", "--", sys.executable] + sys.argv, env)


def wait_for(condition, what, timeout=None, pump=None, alive=None):
    """Polls `condition` until it returns something true, and returns that.
    Fails with `what` when the deadline passes.  `pump` runs before each poll
    (to deliver events), `alive` checks that the program still runs."""
    deadline = time.monotonic() + (timeout if timeout is not None else DEADLINE)
    while True:
        if pump:
            pump()
        if alive:
            alive()
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            fail("timed out waiting for " + what)
        time.sleep(0.05)


class Session:
    """The desktop, the program in it, and the tools to drive and watch it."""

    # What the display server and the keyboard need, besides the
    # accessibility bus.
    DISPLAY_TOOLS = ("Xvfb", "xvfb-run", "xdotool")

    def __init__(self, keep_dir=None):
        self.work = tempfile.mkdtemp(prefix="kymora-e2e-")
        self.keep_dir = keep_dir
        self._processes = []  # (name, Popen, log path), in start order
        self.program = None
        self.app = None
        self._pyatspi = None
        self._glib = None
        self._found = {}
        self.may_end = set()  # names of processes that are expected to end
        self.env = self._private_environment()

    # --- start and stop -----------------------------------------------------

    @classmethod
    def open(cls, extra_tools=(), keep_dir=None):
        require(list(cls.DISPLAY_TOOLS) + [_BUS_LAUNCHER] + list(extra_tools), ["gi", "pyatspi"])
        if "Xvfb" in cls.DISPLAY_TOOLS:
            run_in_x_server()
        run_in_private_bus()
        return cls(keep_dir)

    def _private_environment(self):
        env = dict(os.environ)
        for name, sub in (("HOME", "home"), ("XDG_CONFIG_HOME", "home/.config"),
                          ("XDG_DATA_HOME", "home/.local/share"), ("XDG_CACHE_HOME", "home/.cache"),
                          ("XDG_RUNTIME_DIR", "run")):
            path = os.path.join(self.work, sub)
            os.makedirs(path, mode=0o700, exist_ok=True)
            env[name] = path
        # Settings live in memory: no settings daemon is started, nothing is stored.
        env["GSETTINGS_BACKEND"] = "memory"
        env["LANG"] = "C.UTF-8"
        env.pop("LANGUAGE", None)
        env.pop("LC_ALL", None)
        if not os.environ.get(_X_SERVER_MARK):
            env.pop("DISPLAY", None)
        env.pop("AT_SPI_BUS_ADDRESS", None)
        # The tests' own reads and writes go to the same places.
        os.environ.clear()
        os.environ.update(env)
        return env

    def start(self, name, argv, env=None, pass_fds=()):
        log = os.path.join(self.work, name + ".log")
        with open(log, "wb") as out:
            process = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                                       env=env or self.env, pass_fds=pass_fds)
        self._processes.append((name, process, log))
        return process

    def log_of(self, name):
        for n, _, log in self._processes:
            if n == name:
                with open(log, errors="replace") as f:
                    return f.read()
        return ""

    def start_desktop(self):
        """The display server and the accessibility bus."""
        self.start_display()
        self.start_accessibility_bus()

    def start_display(self):
        self._start_x_server()

    def start_accessibility_bus(self):
        self.start("at-spi-bus", [_BUS_LAUNCHER, "--launch-immediately"])
        from gi.repository import Gio, GLib
        self._glib = GLib
        session_bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)

        def a11y_bus_address():
            try:
                reply = session_bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                                              None, GLib.VariantType("(s)"), Gio.DBusCallFlags.NO_AUTO_START,
                                              2000, None)
                return reply.unpack()[0]
            except GLib.Error:
                return None

        wait_for(a11y_bus_address, "the accessibility bus to start", alive=self._check_alive)
        # What a desktop with assistive technology running says about itself.
        for prop in ("IsEnabled", "ScreenReaderEnabled"):
            session_bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                                  GLib.Variant("(ssv)", ("org.a11y.Status", prop, GLib.Variant("b", True))),
                                  None, Gio.DBusCallFlags.NONE, 5000, None)

        import pyatspi
        self._pyatspi = pyatspi

    def _start_x_server(self):
        """The X server is xvfb-run's (run_in_x_server)."""
        if not self.env.get("DISPLAY"):
            fail("no X server: DISPLAY is not set under xvfb-run")

    def start_speech(self):
        """speech-dispatcher with espeak-ng, speaking into libao's null
        driver: the whole chain runs, and no sound card is needed."""
        config = os.path.join(self.work, "speech-dispatcher")
        shutil.copytree("/etc/speech-dispatcher", config)
        with open(os.path.join(config, "speechd.conf"), "a") as conf:
            conf.write('\nAudioOutputMethod "libao"\n'
                       'AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"\n'
                       'DefaultModule espeak-ng\n')
        with open(os.path.join(self.env["HOME"], ".libao"), "w") as libao:
            libao.write("default_driver=null\n")
        self.start("speech-dispatcher", ["speech-dispatcher", "--run-single", "--timeout", "0",
                                         "--config-dir", config, "--log-dir", self.work])
        socket = os.path.join(self.env["XDG_RUNTIME_DIR"], "speech-dispatcher", "speechd.sock")
        self.wait(lambda: os.path.exists(socket), "speech-dispatcher to open its socket")

    def start_screen_reader(self, general=None):
        """Orca with a fresh settings folder of its own (it then starts
        without asking anything), logging what it does, with each phrase it
        speaks as a SPEECH OUTPUT line.

        Orca writes its log through a buffer of several kilobytes, flushed
        only as it fills, unless the log is a terminal: then each line goes
        out as it is written.  So the log is a pseudo-terminal, copied to a
        file as it comes.

        Orca looks for other copies of itself among all processes of the
        user, and `--replace` kills them; it runs in a process namespace of
        its own so that it sees, and ends, none but its own.

        `general` names settings of Orca's to change from their defaults."""
        self.orca_log = os.path.join(self.work, "orca-debug.log")
        settings = os.path.join(self.work, "orca-settings")
        os.makedirs(settings)
        if general:
            with open(os.path.join(settings, "user-settings.conf"), "w") as conf:
                json.dump({"general": dict(general),
                           "profiles": {"default": dict(general, profile=["Default", "default"])},
                           "pronunciations": {}, "keybindings": {}}, conf, indent=4)
        master, terminal = os.openpty()
        tty.setraw(terminal)
        self._orca_terminal = (master, terminal)
        threading.Thread(target=_copy_terminal, args=(master, self.orca_log), daemon=True).start()
        argv = ["orca", "--replace", "-u", settings, "--debug-file=" + os.ttyname(terminal)]
        namespace = _process_namespace()
        if namespace:
            argv = namespace + argv
        else:
            # No namespace to be had: Orca must then not replace anyone.
            print("note: no process namespace for Orca; it runs without --replace")
            argv.remove("--replace")
        self.start("orca", argv)
        self.wait(lambda: self.spoken_since(0, "Screen reader on"), "Orca to start and say so")
        if not self.logged_since(0, "SPEECH: Using speech server factory: speechdispatcherfactory"):
            fail("Orca runs without speech-dispatcher")

    def logged_since(self, offset, text):
        """The lines of Orca's log from byte `offset` that contain `text`."""
        try:
            with open(self.orca_log, "rb") as log:
                log.seek(offset)
                lines = log.read().decode(errors="replace").splitlines()
        except FileNotFoundError:
            return []
        return [line for line in lines if text in line]

    def spoken_since(self, offset, text=""):
        """What Orca spoke from byte `offset` of its log on, phrases that contain `text`."""
        return [line.split("SPEECH OUTPUT: ", 1)[1] for line in self.logged_since(offset, "SPEECH OUTPUT: ")
                if text in line.split("SPEECH OUTPUT: ", 1)[1]]

    def orca_log_size(self):
        try:
            return os.path.getsize(self.orca_log)
        except FileNotFoundError:
            return 0

    def start_program(self, path):
        """Kymora on the X server, its accessibility bridge on."""
        env = dict(self.env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
        self.program = self.start("kymora", [path], env=env)
        self.wait_for_application()
        self.window = self.wait(lambda: self._xdotool_search("^Kymora$"), "Kymora's window to be mapped")
        return self.app

    def wait_for_application(self):
        """Waits until the program started last is on the accessibility bus."""
        pid = self.program.pid

        def application():
            desktop = self._pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                app = desktop.getChildAtIndex(i)
                try:
                    if app is not None and app.get_process_id() == pid:
                        return app
                except Exception:
                    continue
            return None

        self.app = self.wait(application, "Kymora to appear on the accessibility bus")
        return self.app

    def _xdotool_search(self, title):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title],
                               capture_output=True, text=True, env=self.env).stdout.split()
        return found[0] if found else None

    def focus_window(self):
        """Gives Kymora's window the keyboard (no window manager does it) and
        waits until the window says it is active."""
        subprocess.run(["xdotool", "windowfocus", self.window], env=self.env, check=True, timeout=DEADLINE)
        frame = self.find("Kymora", self._pyatspi.ROLE_FRAME)
        self.wait(lambda: self.has_state(frame, self._pyatspi.STATE_ACTIVE), "Kymora's window to become active")

    def close(self, failed):
        # Stop in reverse order; everything here was started by this session.
        for name, process, _ in reversed(self._processes):
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        for fd in getattr(self, "_orca_terminal", ()):
            os.close(fd)
        if failed:
            for name, _, log in self._processes:
                text = self.log_of(name).strip()
                if text and not name.startswith("at-spi"):
                    print("--- output of " + name + " (last 40 lines) ---", file=sys.stderr)
                    print("\n".join(text.splitlines()[-40:]), file=sys.stderr)
            if getattr(self, "orca_log", None):
                print("--- what Orca spoke (last 40 phrases) ---", file=sys.stderr)
                print("\n".join(self.spoken_since(0)[-40:]), file=sys.stderr)
                print("--- Orca's log (last 80 lines) ---", file=sys.stderr)
                print("\n".join(self.logged_since(0, "")[-80:]), file=sys.stderr)
        if self.keep_dir:
            shutil.copytree(self.work, self.keep_dir, dirs_exist_ok=True,
                            ignore=shutil.ignore_patterns("run", "*.sock"))
        shutil.rmtree(self.work, ignore_errors=True)

    # --- waiting ------------------------------------------------------------

    def pump(self):
        """Delivers the accessibility events that have arrived."""
        if self._glib:
            context = self._glib.MainContext.default()
            while context.pending():
                context.iteration(False)

    def _check_alive(self):
        for name, process, _ in self._processes:
            if process.poll() is not None and name not in self.may_end:
                fail("%s ended early with status %s:\n%s" % (name, process.returncode,
                                                             self.log_of(name)[-3000:]))

    def wait(self, condition, what, timeout=None):
        return wait_for(condition, what, timeout, pump=self.pump, alive=self._check_alive)

    # --- reading the program over AT-SPI -------------------------------------

    def find(self, name, role=None):
        """The control with this accessible name (and role), searched once."""
        key = (name, role)
        if key not in self._found:
            pyatspi = self._pyatspi

            def match(acc):
                try:
                    return acc.name == name and (role is None or acc.getRole() == role)
                except Exception:
                    return False

            self._found[key] = self.wait(lambda: pyatspi.utils.findDescendant(self.app, match, True),
                                         "a control named %r" % name)
        return self._found[key]

    def has_state(self, acc, state):
        acc.clearCache()
        return acc.getState().contains(state)

    def text(self, acc):
        return acc.queryText().getText(0, -1)

    def description(self, acc):
        acc.clearCache()
        return acc.description

    # --- the keyboard ---------------------------------------------------------

    def key(self, *keys):
        subprocess.run(["xdotool", "key", "--clearmodifiers"] + list(keys), env=self.env, check=True)

    def menu_command(self, menu_key, item_name, item_key, back_to):
        """Chooses a menu command from the keyboard, as a player does: Alt
        with the menu's letter, then the command's letter.

        Qt's accessibility bridge holds each key back until the registry has
        seen it, but Alt with a menu's letter opens the menu at once; an Alt
        press sent in the same instant then reaches the menu after it opened
        and closes it again.  A player's fingers leave time between Alt and
        the letter, and so do these presses, each its own xdotool run.
        Should the menu still stay shut, Escape returns the focus to
        `back_to` and the command is tried again."""
        pyatspi = self._pyatspi
        item = self.find(item_name)
        for attempt in range(3):
            for step in (["keydown", "Alt_L"], ["key", menu_key], ["keyup", "Alt_L"]):
                subprocess.run(["xdotool"] + step, env=self.env, check=True)
            try:
                self.wait(lambda: self.has_state(item, pyatspi.STATE_SHOWING),
                          "the menu with %s to open" % item_name, timeout=None if attempt == 2 else 10)
                break
            except Failure:
                if attempt == 2:
                    raise
                print("note: the menu with %s did not open; trying again" % item_name)
            for _ in range(3):
                self.key("Escape")
                try:
                    self.wait(lambda: self.has_state(back_to, pyatspi.STATE_FOCUSED)
                              and not self.has_state(item, pyatspi.STATE_SHOWING),
                              "the focus to come back from the menu bar", timeout=5)
                    break
                except Failure:
                    continue
        self.key(item_key)

    def type(self, text):
        subprocess.run(["xdotool", "type", "--delay", "40", text], env=self.env, check=True)


def _copy_terminal(master, path):
    """Copies what is written to a pseudo-terminal into a file, as it comes."""
    with open(path, "ab", buffering=0) as out:
        while True:
            try:
                chunk = os.read(master, 65536)
            except OSError:
                return
            if not chunk:
                return
            out.write(chunk)


class Events:
    """Records the accessibility events of some types, with the text that
    each one stands for: for a description or name change the new text (read
    from the control when the event does not carry it, as Qt 6.4 does not),
    for an object that appears its name."""

    def __init__(self, session, *types):
        self.session = session
        self.seen = []
        self._listener = self._record
        for t in types:
            session._pyatspi.Registry.registerEventListener(self._listener, t)

    def _record(self, event):
        source = event.source
        try:
            name = source.name
            role = source.getRoleName()
        except Exception:
            name, role = "?", "?"
        text = None
        if event.type.startswith("object:state-changed:showing"):
            text = name  # a notice that appears says its name
        elif event.type.startswith("object:property-change:accessible-"):
            data = event.any_data
            if isinstance(data, str):
                text = data
            else:
                try:
                    source.clearCache()
                    text = source.description if event.type.endswith("description") else source.name
                except Exception:
                    text = None
        self.seen.append({"type": event.type, "source": source, "name": name, "role": role,
                          "detail1": event.detail1, "any_data": event.any_data, "text": text})

    def mark(self):
        """Where the events that follow begin."""
        self.session.pump()
        return len(self.seen)

    def since(self, mark):
        self.session.pump()
        return self.seen[mark:]


def described(events, mark, plot, condition):
    """The newest description change of the plot since `mark` whose text meets `condition`."""
    for e in reversed(events.since(mark)):
        if e["type"] == DESCRIPTION_CHANGED and e["source"] == plot and e["text"] and condition(e["text"]):
            return e
    return None


def announced(events, mark, text):
    """The notification that appeared since `mark` saying `text`, alone or
    at the end of what a command said before it (an arrow press says the
    wave's period first): what a screen reader speaks wherever the focus
    is."""
    for e in events.since(mark):
        if e["type"] == SHOWN and e["detail1"] and e["role"] == "notification" and e["text"] \
                and (e["text"] == text or e["text"].endswith(" " + text)):
            return e
    return None


# How long a listening Tab waits for Orca to name the control it reached
# before it tabs back and on again.
LISTEN_DEADLINE = 20


def tab_to(session, events, target, what, listen=False):
    """Presses Tab until `target` has the focus, waiting for each move.
    With `listen`, as someone listening does: after each press it also
    waits until Orca has named the control that took the focus.  Orca deals
    with a key press only after the program has moved the focus, and a
    second Tab that comes before it has caught up leaves it taking the
    control it lands on for one it has already presented, which it then
    does not name.  A control Orca does not name within LISTEN_DEADLINE is
    left with Shift+Tab and reached again."""
    pyatspi = session._pyatspi
    unheard = 0
    for _ in range(40):
        if session.has_state(target, pyatspi.STATE_FOCUSED):
            return
        mark = events.mark()
        offset = session.orca_log_size() if listen else 0
        session.key("Tab")
        moved = session.wait(lambda: [e for e in events.since(mark) if e["type"] == FOCUSED and e["detail1"]],
                             "the focus to move on Tab (towards %s)" % what)
        name = moved[-1]["name"]
        if listen and name and name != "?":
            try:
                session.wait(lambda: session.spoken_since(offset, name), "Orca to name %r, which Tab focused" % name,
                             timeout=LISTEN_DEADLINE)
            except Failure:
                # Now and then Orca 48 says nothing for the first control
                # Tab reaches after the window became active.  Someone who
                # hears nothing tabs back and then on again; so does this,
                # a few times at the most.
                unheard += 1
                if unheard > 3:
                    raise
                mark = events.mark()
                session.key("shift+Tab")
                session.wait(lambda: [e for e in events.since(mark) if e["type"] == FOCUSED and e["detail1"]],
                             "the focus to move back on Shift+Tab")
    fail("Tab never reached " + what)


def main(test, tools=(), session_class=Session):
    """Runs `test(session)` in a fresh session of `session_class`, with
    `tools` besides those every session needs; prints the verdict and exits."""
    keep = os.environ.get("KYMORA_E2E_KEEP")
    session = None
    failed = True
    try:
        session = session_class.open(tools, keep)
        session.start_desktop()
        test(session)
        failed = False
    except Failure as failure:
        print("FAIL: %s" % failure, file=sys.stderr)
    finally:
        if session:
            session.close(failed)
    sys.exit(1 if failed else 0)
