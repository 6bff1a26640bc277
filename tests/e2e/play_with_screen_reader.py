"""Plays Kymora with Orca, Debian's screen reader, and checks that Orca
speaks the new trace right after an arrow is pressed from the keyboard.

  play_with_screen_reader.py path/to/kymora

In a private desktop (see desktop_session.py) Orca runs with
speech-dispatcher and espeak-ng, and logs every phrase it speaks.  The test
Tabs to wave 1's ">" button, hearing Orca name each control on the way,
presses it with Space, then with Return, and after each press Orca must
speak the plot's new description, read over AT-SPI, exactly once, while the
focus stays on the button.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_session  # noqa: E402
from desktop_session import FOCUSED, Events, fail, tab_to  # noqa: E402

ESPEAK_MODULE = "/usr/lib/speech-dispatcher-modules/sd_espeak-ng"
# How long after the new trace is first spoken a second utterance of it is
# waited for.
SETTLE_SECONDS = 2.0


def press_and_hear(session, key, plot, box, button):
    """Presses `key`; the box must step, and Orca must then speak the plot's
    new description.  The program describes the trace in the same step that
    writes the box, so once the box has changed the description is final.
    A step that happens to leave the words as they were gives nothing new to
    speak; up to three presses are tried."""
    pyatspi = session._pyatspi
    for _ in range(3):
        before_text, before_box = session.description(plot), session.text(box)
        offset = session.orca_log_size()
        session.key(key)
        session.wait(lambda: session.text(box) != before_box, "%s on the focused arrow to step wave 1" % key)
        now = session.description(plot)
        if now != before_text:
            break
        print("%s left the description as it was (%r); pressing again" % (key, before_text))
    else:
        fail("three presses of %s never changed the plot's description" % key)
    # Orca ends what it speaks with a full stop of its own.
    phrase = now.rstrip(".")
    session.wait(lambda: session.spoken_since(offset, phrase), "Orca to speak %r after %s" % (now, key))
    # Once, not twice: the announcement of the change and the description
    # that changed with it must not both reach speech.  Anything more would
    # come within a moment of the first.
    deadline = time.monotonic() + SETTLE_SECONDS
    while time.monotonic() < deadline:
        session.pump()
        time.sleep(0.05)
    spoken = session.spoken_since(offset, phrase)
    if len(spoken) != 1:
        fail("Orca spoke the new trace %d times after %s, not once: %s" % (len(spoken), key, " | ".join(spoken)))
    if not session.has_state(button, pyatspi.STATE_FOCUSED):
        fail("the focus left the arrow button when %s pressed it" % key)
    print("after %s Orca spoke: %s" % (key, " | ".join(session.spoken_since(offset))))
    return spoken


def play(session):
    pyatspi = session._pyatspi
    session.start_speech()
    session.start_screen_reader()
    session.start_program(sys.argv[1])
    events = Events(session, FOCUSED)
    plot = session.find("Difference trace")
    box1 = session.find("Wave 1 period", pyatspi.ROLE_TEXT)
    raise1 = session.find("Raise wave 1 period", pyatspi.ROLE_PUSH_BUTTON)
    session.wait(lambda: session.description(plot), "the plot to describe the fresh game")

    session.focus_window()
    tab_to(session, events, raise1, "wave 1's raise button", listen=True)

    # Keypad Enter is left out: Orca takes it for itself (Where Am I).
    for key in ("space", "Return"):
        press_and_hear(session, key, plot, box1, raise1)
    print("Orca spoke the new trace after Space and after Return on the focused arrow")


if __name__ == "__main__":
    desktop_session.main(play, tools=["orca", "speech-dispatcher", ESPEAK_MODULE])
