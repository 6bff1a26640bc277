"""Plays Kymora with Orca, Debian's screen reader, and checks that Orca
speaks what each command did right after it is given from the keyboard.

  play_with_screen_reader.py path/to/kymora

In a private desktop (see desktop_session.py) Orca runs with
speech-dispatcher and espeak-ng, and logs every phrase it speaks.  Orca
must speak the new game, once, when the window shows and becomes active,
and the trace again when Space or Return presses the plot, where the focus
starts.  The test
then Tabs to wave 1's ">" button, hearing Orca name each control on the way,
presses it with Space, then with Return: after each press Orca must speak
the wave's new period and the plot's new description, read over AT-SPI,
each exactly once, while the focus stays on the button.  Then, from the
keyboard by the menus' letters, Show Solution must be heard as the hidden
periods the solution boxes show, and Add Wave and High Fidelity as what
they changed, each followed by the new trace; typing into a box is heard
as the trace alone.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_session  # noqa: E402
from desktop_session import FOCUSED, Events, fail, tab_to  # noqa: E402

ESPEAK_MODULE = "/usr/lib/speech-dispatcher-modules/sd_espeak-ng"
# How long after the words are first spoken a second utterance of them is
# waited for.
SETTLE_SECONDS = 2.0


def said(text):
    # Orca ends what it speaks with a full stop of its own.
    return text.rstrip(".")


def settle(session):
    """Lets Orca finish what it is saying."""
    deadline = time.monotonic() + SETTLE_SECONDS
    while time.monotonic() < deadline:
        session.pump()
        time.sleep(0.05)


def hear_once(session, offset, phrases, what):
    """Orca must speak each of `phrases` after `offset`, each once: the
    announcement and whatever changed with it must not both reach speech.
    Anything more would come within a moment of the first."""
    for phrase in phrases:
        session.wait(lambda: session.spoken_since(offset, said(phrase)), "Orca to speak %r %s" % (phrase, what))
    settle(session)
    spoken = session.spoken_since(offset)
    for phrase in phrases:
        times = sum(p.count(said(phrase)) for p in spoken)
        if times != 1:
            fail("Orca spoke %r %d times %s, not once: %s" % (phrase, times, what, " | ".join(spoken)))
    print("%s Orca spoke: %s" % (what, " | ".join(spoken)))
    return spoken


def press_and_hear(session, key, plot, box, button):
    """Presses `key`; the box must step, and Orca must then speak the wave's
    new period and the plot's new description, each once.  The program
    describes the trace in the same step that writes the box, so once the
    box has changed the description is final."""
    pyatspi = session._pyatspi
    before_box = session.text(box)
    offset = session.orca_log_size()
    session.key(key)
    session.wait(lambda: session.text(box) != before_box, "%s on the focused arrow to step wave 1" % key)
    period = "Wave 1 period %s." % session.text(box).strip()
    hear_once(session, offset, [period, session.description(plot)], "after %s" % key)
    if not session.has_state(button, pyatspi.STATE_FOCUSED):
        fail("the focus left the arrow button when %s pressed it" % key)


def play(session):
    pyatspi = session._pyatspi
    session.start_speech()
    session.start_screen_reader()
    session.start_program(sys.argv[1])
    events = Events(session, FOCUSED)
    plot = session.find("Difference trace")
    box1 = session.find("Wave 1 period", pyatspi.ROLE_TEXT)
    raise1 = session.find("Raise wave 1 period", pyatspi.ROLE_PUSH_BUTTON)
    fresh = session.wait(lambda: session.description(plot), "the plot to describe the fresh game")

    # The load's words, once the window is shown and the player is in it;
    # the focus starts on the plot, and pressing it says the trace again.
    offset = session.orca_log_size()
    session.focus_window()
    session.wait(lambda: session.spoken_since(offset, "Difference trace"), "Orca to present the plot, which has the focus")
    hear_once(session, offset, ["New game, 3 waves, whole periods. " + fresh], "once the window was shown and active")
    for key in ("space", "Return"):
        settle(session)
        offset = session.orca_log_size()
        session.key(key)
        hear_once(session, offset, [fresh], "after %s on the plot" % key)

    tab_to(session, events, raise1, "wave 1's raise button", listen=True)

    # Keypad Enter is left out: Orca takes it for itself (Where Am I).
    for key in ("space", "Return", "space"):
        press_and_hear(session, key, plot, box1, raise1)
    print("Orca spoke the new period and trace after Space and after Return on the focused arrow")

    # The menus, by their letters.  The solution boxes stay out of the tab
    # order; their periods are heard in the order they show them.
    offset = session.orca_log_size()
    session.menu_command("g", "Show Solution", "s", raise1)
    shown = [session.find("Wave %d hidden period" % n, pyatspi.ROLE_TEXT) for n in (1, 2, 3)]
    session.wait(lambda: all(session.has_state(b, pyatspi.STATE_SHOWING) for b in shown), "the hidden periods to show")
    hear_once(session, offset, ["Hidden periods %s." % ", ".join(session.text(b).strip() for b in shown)],
              "after Show Solution")

    for menu, item, letter, words in (("o", "Add Wave", "a", "Wave added. New game, 4 waves, whole periods."),
                                      ("o", "High Fidelity", "h",
                                       "High Fidelity on. New game, 4 waves, periods in tenths.")):
        offset = session.orca_log_size()
        session.menu_command(menu, item, letter, raise1)
        session.wait(lambda: session.spoken_since(offset, said(words)), "Orca to speak %r after %s" % (words, item))
        hear_once(session, offset, [words + " " + session.description(plot)], "after %s" % item)

    # Typing is heard as what is typed, then the trace alone.
    tab_to(session, events, box1, "wave 1's box", listen=True)
    offset = session.orca_log_size()
    session.type("7")
    session.wait(lambda: session.text(box1).strip().endswith("7"), "the typed 7 in wave 1's box")
    heard = hear_once(session, offset, [session.description(plot)], "after typing 7")
    if any("Wave 1 period" in p for p in heard):
        fail("a typed change was announced with its period, which the reader already spoke: " + " | ".join(heard))


if __name__ == "__main__":
    desktop_session.main(play, tools=["orca", "speech-dispatcher", ESPEAK_MODULE])
