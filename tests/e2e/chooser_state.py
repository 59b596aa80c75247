"""Reports the state of an open GTK file chooser through the accessibility bus, one JSON line per title read.

The chooser's folder change and its inline completion happen inside the application; its accessible tree is
where a test outside the process sees them.
"""
import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

CHOOSER_ROLES = {Atspi.Role.FILE_CHOOSER, Atspi.Role.DIALOG, Atspi.Role.FRAME}


def has(accessible, state):
    return accessible.get_state_set().contains(state)


def children(accessible):
    for index in range(accessible.get_child_count()):
        child = accessible.get_child_at_index(index)
        if child is not None:
            yield child


def shown_descendants(accessible):
    """The showing accessibles below this one, depth first; hidden branches are skipped."""
    for child in children(accessible):
        if has(child, Atspi.StateType.SHOWING):
            yield child
            yield from shown_descendants(child)


def find_chooser(title):
    desktop = Atspi.get_desktop(0)
    desktop.clear_cache()  # every look reads the application's present tree
    for application in children(desktop):
        for window in children(application):
            if window.get_role() in CHOOSER_ROLES and window.get_name() == title and has(window, Atspi.StateType.SHOWING):
                return window
    return None


def entry_state(entry):
    selection = None
    if Atspi.Text.get_n_selections(entry) > 0:
        part = Atspi.Text.get_selection(entry, 0)
        if part.end_offset > part.start_offset:
            selection = [part.start_offset, part.end_offset]
    return {
        "text": Atspi.Text.get_text(entry, 0, -1),
        "focused": has(entry, Atspi.StateType.FOCUSED),
        "selection": selection,
    }


def chooser_state(title):
    chooser = find_chooser(title)
    if chooser is None:
        return {"shown": False}
    state = {"shown": True, "accepts": False, "folder": None, "entry": None}
    for accessible in shown_descendants(chooser):
        role = accessible.get_role()
        if role == Atspi.Role.PUSH_BUTTON and has(accessible, Atspi.StateType.IS_DEFAULT):
            # The chooser's own button, which Return presses: insensitive until the chooser has taken what was typed.
            state["accepts"] = has(accessible, Atspi.StateType.SENSITIVE)
        elif role == Atspi.Role.TOGGLE_BUTTON and has(accessible, Atspi.StateType.CHECKED):
            state["folder"] = accessible.get_name()
        elif role == Atspi.Role.TEXT and has(accessible, Atspi.StateType.EDITABLE) and state["entry"] is None:
            state["entry"] = entry_state(accessible)
    return state


def main():
    for line in sys.stdin:
        try:
            answer = chooser_state(line.strip())
        except Exception as error:  # the tree changes while it is read: the next look asks again
            answer = {"shown": False, "error": str(error)}
        print(json.dumps(answer), flush=True)


if __name__ == "__main__":
    main()
