"""Plays Kymora over AT-SPI, as a screen reader user would, and checks that
the plot's described state reaches assistive technology after each change.

  play_by_atspi.py path/to/kymora

In a private desktop (see desktop_session.py): once the window is active a
notification says the new game; Tab to wave 1's ">" button
and press it with Space; the box steps, the plot's description changes, and
a notification (what screen readers speak wherever the focus is) says the
new description; Return and keypad Enter step it too.  Twenty presses of
wave 1's "<" by its accessible action, 50 ms apart, step it twenty times;
a text put in the box through AT-SPI's editable text (setTextContents,
insertText, deleteText) is taken as typed: the trace is announced anew, and
the next press steps from that text.  Then Show Solution
from the keyboard (Alt+G, S), read the hidden periods from their boxes, type
them into the setting boxes, and the plot's description and a notification
say that the trace is flat.  Last, Exit from the menu ends the program
cleanly.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_session  # noqa: E402
from desktop_session import DESCRIPTION_CHANGED, FOCUSED, SHOWN, announced, described, Events, fail, tab_to  # noqa: E402

PLOT = "Difference trace"




def step_down(period, times):
    """A whole period stepped down `times` times, as the arrow does: below 0
    it comes round to 15."""
    for _ in range(times):
        period = 15 if period - 1 < 0 else period - 1
    return period


def press_action(button):
    """The button's action interface and the index of its press action."""
    action = button.queryAction()
    names = [action.getName(i).lower() for i in range(action.nActions)]
    if "press" not in names:
        fail("%r has no press action, only %s" % (button.name, names))
    return action, names.index("press")


def press_quickly(session, box):
    """Twenty presses of wave 1's lower arrow by its accessible action, 50 ms
    apart, as assistive technology may send them: each is one step."""
    action, press = press_action(session.find("Lower wave 1 period", session._pyatspi.ROLE_PUSH_BUTTON))
    start = int(session.text(box).strip())
    expected = step_down(start, 20)
    for _ in range(20):
        action.doAction(press)
        time.sleep(0.05)  # the pace of the presses, not a wait for the program
    try:
        session.wait(lambda: session.text(box).strip() == str(expected),
                     "twenty quick presses to step wave 1 from %d down to %d" % (start, expected))
    except desktop_session.Failure:
        fail("twenty presses 50 ms apart left wave 1 at %r, not %d (from %d)"
             % (session.text(box).strip(), expected, start))
    print("twenty accessible presses 50 ms apart stepped wave 1 twenty times, from %d to %d" % (start, expected))


def edit_by_atspi(session, events, plot, box, raise1):
    """Text put in wave 1's box through AT-SPI's editable text is typed: the
    game takes it, says the new trace, and the next press of the arrow steps
    from it."""
    editable = box.queryEditableText()
    setting = int(session.text(box).strip())
    first = "2" if setting != 2 else "5"
    for how, edit, text in (("setTextContents", lambda: editable.setTextContents(first), first),
                            ("insertText", lambda: editable.insertText(1, "1", 1), first + "1"),
                            ("deleteText", lambda: editable.deleteText(0, 1), "1")):
        mark = events.mark()
        edit()
        session.wait(lambda: session.text(box) == text, "%s to leave %r in wave 1's box" % (how, text))
        session.wait(lambda: announced(events, mark, session.description(plot)),
                     "a notification of the trace after %s(%r)" % (how, text))
        print("%s left %r in the box and the trace was announced: %r" % (how, text, session.description(plot)))
    action, press = press_action(raise1)
    action.doAction(press)
    session.wait(lambda: session.text(box).strip() == "2",
                 "the arrow to step the setting 1 that AT-SPI put in the box to 2")


def play(session):
    pyatspi = session._pyatspi
    session.start_program(sys.argv[1])
    events = Events(session, DESCRIPTION_CHANGED, FOCUSED, SHOWN)
    plot = session.find(PLOT)
    box1 = session.find("Wave 1 period", pyatspi.ROLE_TEXT)
    raise1 = session.find("Raise wave 1 period", pyatspi.ROLE_PUSH_BUTTON)

    # The start-up draw describes the fresh game.
    fresh = session.wait(lambda: session.description(plot), "the plot to describe the fresh game")
    print("fresh game: %r" % fresh)

    # The load's words are announced once the window is shown and active.
    mark = events.mark()
    session.focus_window()
    session.wait(lambda: announced(events, mark, "New game, 3 waves, whole periods. " + fresh),
                 "a notification announcing the new game once the window is active")
    tab_to(session, events, raise1, "wave 1's raise button")

    # Space presses the focused arrow: the box steps and the plot tells what
    # the trace looks like now.  The program describes the trace in the same
    # step that writes the box, so once the box has changed the description
    # is final; a step that happens to leave the words as they were raises
    # nothing, and up to three steps are tried.
    for _ in range(3):
        before_text, before_box = session.description(plot), session.text(box1)
        mark = events.mark()
        session.key("space")
        session.wait(lambda: session.text(box1) != before_box, "Space on the focused arrow to step wave 1")
        stepped = session.text(box1)
        if session.description(plot) != before_text:
            break
        print("a step left the description as it was (%r); stepping again" % before_text)
    else:
        fail("three steps of wave 1 never changed the plot's description")
    event = session.wait(lambda: described(events, mark, plot, lambda t: t != before_text),
                         "the plot to raise a description change after Space")
    now = session.description(plot)
    if event["text"] != now:
        fail("the announced description %r is not the plot's description %r" % (event["text"], now))
    if not now.startswith("The "):
        fail("the plot's description is not a sentence about the trace: %r" % now)
    print("after Space (wave 1 set to %s): %s from %s %r, text %r"
          % (stepped.strip(), event["type"], event["role"], event["name"], event["text"]))
    notice = session.wait(lambda: announced(events, mark, now), "a notification announcing %r" % now)
    print("  and %s (%d) from a %s named %r" % (notice["type"], notice["detail1"], notice["role"], notice["name"]))

    # Return and keypad Enter press the focused arrow as Space does.
    for key in ("Return", "KP_Enter"):
        before_box = session.text(box1)
        session.key(key)
        session.wait(lambda: session.text(box1) != before_box, "%s on the focused arrow to step wave 1" % key)
        if not session.has_state(raise1, pyatspi.STATE_FOCUSED):
            fail("the focus left the arrow button when %s pressed it" % key)

    press_quickly(session, box1)
    edit_by_atspi(session, events, plot, box1, raise1)

    # Show Solution from the keyboard, then read the hidden periods.
    session.menu_command("g", "Show Solution", "s", back_to=raise1)
    waves = [n for n in range(1, 7)
             if session.has_state(session.find("Wave %d period" % n, pyatspi.ROLE_TEXT), pyatspi.STATE_SHOWING)]
    hidden = {}
    for n in waves:
        box = session.find("Wave %d hidden period" % n, pyatspi.ROLE_TEXT)
        hidden[n] = session.wait(lambda: session.has_state(box, pyatspi.STATE_SHOWING) and session.text(box).strip(),
                                 "Show Solution to fill the box of wave %d's hidden period" % n)
    print("hidden periods read over AT-SPI: %s" % hidden)

    # Type each hidden period into its setting box.
    mark = events.mark()
    for n in waves:
        box = session.find("Wave %d period" % n, pyatspi.ROLE_TEXT)
        tab_to(session, events, box, "wave %d's setting box" % n)
        session.key("ctrl+a")
        session.type(hidden[n])
        session.wait(lambda: session.text(box).strip() == hidden[n], "wave %d's box to show %s" % (n, hidden[n]))
    event = session.wait(lambda: described(events, mark, plot, lambda t: "flat" in t),
                         "the plot to announce a flat trace once every wave is matched")
    if session.description(plot) != event["text"]:
        fail("the plot no longer says what it announced: %r" % session.description(plot))
    print("solved: %s from %s %r, text %r" % (event["type"], event["role"], event["name"], event["text"]))
    session.wait(lambda: announced(events, mark, event["text"]), "a notification announcing the flat trace")

    # Exit from the menu: the program must end cleanly (a sanitizer report
    # at exit would fail it).
    session.may_end.add("kymora")
    session.menu_command("g", "Exit", "x", back_to=box)
    status = session.wait(lambda: session.program.poll() is not None and [session.program.returncode],
                          "Kymora to end after Exit")[0]
    if status != 0:
        fail("Kymora ended with status %d after Exit:\n%s" % (status, session.log_of("kymora")[-3000:]))
    print("played over AT-SPI: Space announced the new trace, typing the solution announced a flat one")


if __name__ == "__main__":
    desktop_session.main(play)
