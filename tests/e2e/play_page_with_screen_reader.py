"""Plays Kymora's page by ear, with Orca, in a browser: keys in, Orca's
speech out.

  play_page_with_screen_reader.py path/to/site chromium|firefox

In a private desktop (see desktop_session.py) the site is served on
127.0.0.1 and opened in a real browser window on Xvfb: Chromium with its
renderer's accessibility forced on, or Firefox ESR with GNOME_ACCESSIBILITY
set.  Orca speaks through speech-dispatcher and logs every phrase.  The test
presses keys with xdotool and checks only what Orca says:

- each control's name as Tab reaches it;
- after each arrow press, the wave's new period and the trace, once each;
- the hidden periods, after Show Solution chosen by its mnemonic letters,
  and the focus back on the arrow it was chosen from;
- a whole game solved by ear, the periods learnt from the spoken solution,
  until Orca says the trace is flat.

A failed run prints what Orca said.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_session  # noqa: E402
from desktop_session import DEADLINE, fail  # noqa: E402

ESPEAK_MODULE = "/usr/lib/speech-dispatcher-modules/sd_espeak-ng"
BROWSERS = {"chromium": "chromium", "firefox": "firefox-esr"}
# How long after a phrase is first heard a second utterance of it is
# waited for, where nothing else comes to end the wait.
SETTLE_SECONDS = 2.0
# The controls Tab reaches with three waves in play, by their spoken names,
# from the menu bar on.
TAB_WALK = ["Game", "Difference trace",
            "Wave 1 period", "Raise wave 1 period", "Lower wave 1 period",
            "Wave 2 period", "Raise wave 2 period", "Lower wave 2 period",
            "Wave 3 period", "Raise wave 3 period", "Lower wave 3 period"]
# How long Orca must have been silent for a listener to take it that it
# has said all it had to say.
QUIET_SECONDS = 0.6
FLAT = "The trace is flat on the centre line"


class PageSession(desktop_session.Session):
    """The desktop with a web server and a browser in it."""

    def start_screen_reader(self):
        """Orca, told not to read a page aloud from the top as it loads: a
        reading that runs on moves the focus along with it, and the player
        here starts from the top with Tab instead."""
        super().start_screen_reader({"sayAllOnLoad": False})

    def serve(self, site):
        """The built site on 127.0.0.1, on a port the server picks."""
        self.start("http-server", [sys.executable, "-u", "-m", "http.server", "--bind", "127.0.0.1",
                                   "--directory", site, "0"])

        def port():
            found = re.search(r"port (\d+)", self.log_of("http-server"))
            return found.group(1) if found else None

        return "http://127.0.0.1:%s/index.html" % self.wait(port, "the web server to report its port")

    def start_browser(self, which, url):
        # Apart from the session's folder, which a kept run copies.
        self.profile = profile = tempfile.mkdtemp(prefix="kymora-browser-")
        env = dict(self.env)
        if which == "chromium":
            argv = ["chromium", "--force-renderer-accessibility", "--user-data-dir=" + profile,
                    "--no-first-run", "--no-default-browser-check", "--disable-default-apps",
                    "--disable-component-update", "--disable-sync", "--password-store=basic",
                    "--disable-features=Translate,MediaRouter", "--disable-gpu",
                    "--window-position=0,0", "--window-size=1000,740"]
            if os.geteuid() == 0:
                # --test-type keeps away the warning bar --no-sandbox brings,
                # whose controls Tab and Orca would otherwise reach.
                argv += ["--no-sandbox", "--test-type"]
        else:
            env["GNOME_ACCESSIBILITY"] = "1"
            with open(os.path.join(profile, "user.js"), "w") as prefs:
                for name, value in (("browser.shell.checkDefaultBrowser", "false"),
                                    ("browser.aboutwelcome.enabled", "false"),
                                    ("browser.startup.homepage_override.mstone", '"ignore"'),
                                    ("startup.homepage_welcome_url", '""'),
                                    ("startup.homepage_welcome_url.additional", '""'),
                                    ("datareporting.policy.dataSubmissionEnabled", "false"),
                                    ("toolkit.telemetry.reportingpolicy.firstRun", "false"),
                                    ("browser.tabs.warnOnClose", "false"),
                                    ("browser.sessionstore.resume_from_crash", "false"),
                                    ("app.update.enabled", "false"),
                                    ("accessibility.force_disabled", "0")):
                    prefs.write("user_pref(%r, %s);\n" % (name, value))
            argv = ["firefox-esr", "--new-instance", "--no-remote", "--profile", profile,
                    "--width", "1000", "--height", "740"]
        self.start("browser", argv + [url], env=env)
        self.window = self.wait(lambda: self._xdotool_search("Kymora"), "the browser's window with the game")

    def focus_browser(self):
        # The pointer rests off the window, where it points at nothing.
        subprocess.run(["xdotool", "mousemove", "1020", "764"], env=self.env, check=True, timeout=DEADLINE)
        subprocess.run(["xdotool", "windowfocus", "--sync", self.window], env=self.env, check=True,
                       timeout=DEADLINE)

    def close(self, failed):
        super().close(failed)
        if getattr(self, "profile", None):
            shutil.rmtree(self.profile, ignore_errors=True)

    def quiet(self, seconds=1.5):
        """Waits until Orca has said nothing new for `seconds`."""
        last = [len(self.spoken_since(0)), time.monotonic()]

        def settled():
            now = len(self.spoken_since(0))
            if now != last[0]:
                last[:] = [now, time.monotonic()]
            return time.monotonic() - last[1] >= seconds

        self.wait(settled, "Orca to finish speaking")

    def hear(self, offset, text, what, timeout=None):
        """Waits until Orca has spoken `text` since `offset`; returns the phrases."""
        return self.wait(lambda: self.spoken_since(offset, text), what, timeout)


def spoken_between(session, start, end):
    """What Orca spoke between two offsets of its log."""
    later = len(session.spoken_since(end)) if end is not None else 0
    phrases = session.spoken_since(start)
    return phrases[:len(phrases) - later] if later else phrases


class Player:
    """Someone at the keyboard who listens: knows where the focus is by
    what Orca said last, and the waves' periods by what it said after each
    press."""

    def __init__(self, session):
        self.s = session
        self.at = -1  # index in TAB_WALK of the control with the focus
        self.settings = [0, 0, 0]
        self.presses = []  # (log offset, period phrase), in order

    def tab_walk(self):
        """The focus starts on the trace, as in the desktop window: Shift+Tab
        takes it to the menu bar, and from there Tab goes through every
        control; Orca must name each."""
        offset = self.s.orca_log_size()
        self.s.key("shift+Tab")
        self.s.hear(offset, TAB_WALK[0], "Orca to name %r as Shift+Tab from the trace reaches it" % TAB_WALK[0])
        self.s.quiet(QUIET_SECONDS)
        print("Shift+Tab: Orca said %s" % " | ".join(self.s.spoken_since(offset)))
        self.at = 0
        for k, name in list(enumerate(TAB_WALK))[1:]:
            offset = self.s.orca_log_size()
            self.s.key("Tab")
            self.s.hear(offset, name, "Orca to name %r as Tab reaches it" % name)
            # Someone listening hears Orca out before the next key.
            self.s.quiet(QUIET_SECONDS)
            print("Tab: Orca said %s" % " | ".join(self.s.spoken_since(offset)))
            self.at = k

    def go_to(self, name):
        """Moves the focus to the control called `name` with Tab or
        Shift+Tab, hearing each control on the way."""
        target = TAB_WALK.index(name)
        while self.at != target:
            step = 1 if target > self.at else -1
            self.at += step
            offset = self.s.orca_log_size()
            self.s.key("Tab" if step > 0 else "shift+Tab")
            self.s.hear(offset, TAB_WALK[self.at], "Orca to name %r" % TAB_WALK[self.at])
            self.s.quiet(QUIET_SECONDS)

    def press(self, up, wave):
        """Presses Space on wave `wave`'s arrow (1 to 3), which has the
        focus; Orca must say the wave's new period, then the trace."""
        i = wave - 1
        self.settings[i] = (self.settings[i] + (1 if up else -1)) % 16
        said = "Wave %d period %d." % (wave, self.settings[i])
        offset = self.s.orca_log_size()
        self.s.key("space")
        self.s.hear(offset, said, "Orca to say %r after Space on %s" % (said, TAB_WALK[self.at]))
        self.s.hear(offset, "The trace", "Orca to say the trace after %r" % said)
        self.presses.append((offset, said))
        return said

    def check_each_said_once(self):
        """Each press was heard as its period and one trace, each once:
        what Orca said between one press and the next holds both once."""
        deadline = time.monotonic() + SETTLE_SECONDS
        while time.monotonic() < deadline:
            time.sleep(0.1)
        ends = [offset for offset, _ in self.presses[1:]] + [None]
        for (offset, said), end in zip(self.presses, ends):
            heard = spoken_between(self.s, offset, end)
            if count(heard, said) != 1 or count(heard, "The trace") != 1:
                fail("after the press that gives %r Orca said, not once each: %s" % (said, " | ".join(heard)))
        print("each of %d presses was heard once: its period and the trace" % len(self.presses))

    def menu_command(self, menu_letter, first_item, letter, expect):
        """Alt with the menu's letter, then the command's letter once Orca
        has presented the open menu (its first item) in focus mode."""
        offset = self.s.orca_log_size()
        # As fingers do: the letter is pressed and let go while Alt is held.
        # A letter let go after Alt is a browse-mode command of Orca's of
        # its own (g: the next graphic), which leaves it in browse mode.
        for step in (["keydown", "Alt_L"], ["key", menu_letter], ["keyup", "Alt_L"]):
            subprocess.run(["xdotool"] + step, env=self.s.env, check=True)
        self.s.hear(offset, first_item, "Orca to present the open menu")
        self.s.wait(self.in_focus_mode, "Orca to leave browse mode in the open menu")
        # The player hears Orca out before the letter, as after every key.
        # Orca (48) says "Focus mode" before it lets go of the keys it holds
        # for browse mode ("s" takes it to the next separator there): a
        # letter pressed within those few milliseconds goes to Orca, which by
        # then does nothing with it, and never reaches the page.
        self.s.quiet(QUIET_SECONDS)
        said = self.s.orca_log_size()
        self.s.key(letter)
        heard = self.s.hear(said, expect, "Orca to say %r after %s in the menu" % (expect, letter))
        self.s.quiet(QUIET_SECONDS)
        # The player keeps their place: the control Orca named last is the
        # one they chose the command from.
        named = [p for p in self.s.spoken_since(said) if any(name in p for name in TAB_WALK)]
        if self.at >= 0 and (not named or TAB_WALK[self.at] not in named[-1]):
            fail("after the menu command Orca left the player on %r, not on %r: %s"
                 % (named[-1] if named else None, TAB_WALK[self.at], " | ".join(self.s.spoken_since(said))))
        return heard

    def in_focus_mode(self):
        """Whether Orca last said it was in focus mode (an Orca that never
        says so is taken at its word)."""
        modes = [p for p in self.s.spoken_since(0) if p.startswith(("'Focus mode'", "'Browse mode'"))]
        return not modes or modes[-1].startswith("'Focus mode'")


def count(phrases, text):
    return sum(p.count(text) for p in phrases)


def play(session):
    site, which = sys.argv[1], sys.argv[2]
    session.start_speech()
    session.start_screen_reader()
    url = session.serve(site)
    session.start_browser(which, url)
    session.focus_browser()
    # The page is presented when Orca says it has loaded (Orca 43), or when
    # it presents the plot, where the page puts the focus (Orca 48 in
    # Chromium presents the focus, then says "Loading" of a page that has
    # already finished).
    session.wait(lambda: session.spoken_since(0, "Finished loading Kymora") or session.spoken_since(0, TAB_WALK[1]),
                 "Orca to present the loaded page")
    session.quiet()

    player = Player(session)
    player.tab_walk()
    # At wave 3's lower arrow: two presses down.
    player.press(False, 3)
    player.press(False, 3)

    heard = player.menu_command("g", "New Game", "s", "Hidden periods")
    periods = [int(n) for n in re.search(r"Hidden periods ([\d, ]+)\.", " ".join(heard)).group(1).split(",")]
    print("Orca said the hidden periods: %s" % periods)
    if len(periods) != 3:
        fail("three hidden periods were said, not %s" % periods)

    # The whole game by ear: each wave set to its hidden period from the
    # nearer side.
    for wave in (3, 2, 1):
        i = wave - 1
        up = (periods[i] - player.settings[i]) % 16
        down = (player.settings[i] - periods[i]) % 16
        player.go_to(("Raise" if up <= down else "Lower") + " wave %d period" % wave)
        for _ in range(min(up, down)):
            player.press(up <= down, wave)
    final = spoken_between(session, player.presses[-1][0], None)
    if not any(FLAT in p for p in final):
        fail("the last press (%s) did not leave the trace flat: %s" % (player.presses[-1][1], " | ".join(final)))
    player.check_each_said_once()
    print("solved by ear in %s: %s" % (which, " | ".join(final)))


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[2] not in BROWSERS:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    desktop_session.main(play, tools=["orca", "speech-dispatcher", ESPEAK_MODULE, BROWSERS[sys.argv[2]]],
                         session_class=PageSession)
