"""The desktop program's windows as a screen reader finds them (AT-SPI): the
program by name, its shown windows by title, their controls, a button
pressed. Shared by the tests that read or drive the Linux window."""
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402,F401 (the users' Atspi too)

TIMEOUT = 20


def wait_for(find, what):
    end = time.monotonic() + TIMEOUT
    while time.monotonic() < end:
        found = still_walking(find)
        if found is not None:
            return found
        time.sleep(0.1)
    app = program()
    titles = [app.get_child_at_index(i).get_name() for i in range(app.get_child_count())] if app else []
    sys.exit(f"accessibility: {what} did not appear (windows: {titles})")


def still_walking(walk):
    """`walk()`, or None when a node it met was removed under it: a list
    still filling rebuilds its rows while a walk reads them."""
    try:
        return walk()
    except GLib.GError as error:
        if "No such object" not in str(error):
            raise
        return None


def program():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_name() == "quillmere":
            return app
    return None


def window_where(matches, besides=None):
    app = program()
    if app is not None:
        app.clear_cache()  # its windows now, not as last announced
    for i in range(app.get_child_count() if app else 0):
        child = app.get_child_at_index(i)
        if child is not None and child != besides and matches(child.get_name()) and showing(child):
            return child
    return None


def window(title, besides=None):
    """The shown window with this title other than `besides`, or None."""
    return window_where(lambda name: name == title, besides)


def window_starting(prefix):
    return window_where(lambda name: name.startswith(prefix))


def showing(node):
    # Read afresh: what is announced reaches the cache only through a main
    # loop, which these scripts do not run.
    node.clear_cache()
    return node.get_state_set().contains(Atspi.StateType.SHOWING)


def descendants(node):
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield child
            yield from descendants(child)


def press(top, name):
    for node in descendants(top):
        if node.get_role_name() == "push button" and node.get_name() == name:
            Atspi.Action.do_action(node, 0)
            return
    sys.exit(f"accessibility: no button {name!r} in {top.get_name()!r}")


def gone(title):
    wait_for(lambda: None if window(title) else True, f"the closing of {title!r}")
