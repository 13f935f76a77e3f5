#!/usr/bin/python3
"""Reads the desktop program's accessibility tree through AT-SPI, as a
screen reader does, in the main window and in every dialog, and fails on a
control a user can reach that has no name (nor a label that names it).

Usage: accessibility_tree.py main|adapters
  main      the main window, then About, Set IP Address and, for a device
            that refuses the default password, Enter Password
  adapters  the adapter choice that opens first on a host with two adapters
"""
import sys

from atspi_window import Atspi, descendants, gone, press, showing, wait_for, window, window_starting

problems = []

# Containers of text fields (an address control's four numbers): without a
# name, a screen reader says "text" for each and nothing of what they are
# together.
GROUPS = {"panel", "filler", "frame", "grouping"}
FIELDS = {"text", "password text", "entry", "spin button"}


def labelled(node):
    for relation in node.get_relation_set() or []:
        if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY and relation.get_n_targets() > 0:
            return True
    return False


def check(title, top):
    """Every shown control a user can reach, every picture, and every group
    of reachable controls has a name or a label that names it."""
    problems.extend(wait_for(lambda: unnamed_controls(title, top), f"a whole reading of {title!r}"))


def unnamed_controls(title, top):
    found = []
    checked = 0
    for node in descendants(top):
        if not showing(node):
            continue
        role = node.get_role_name()
        states = node.get_state_set()
        reachable = states.contains(Atspi.StateType.FOCUSABLE)
        group = role in GROUPS and any(d.get_role_name() in FIELDS for d in descendants(node))
        if not (reachable or role in {"image", "icon"} or group):
            continue
        checked += 1
        if not node.get_name().strip() and not labelled(node):
            found.append(f"{title}: an unnamed {role}")
    if checked == 0:
        found.append(f"{title}: no control found to check")
    return found


def main_window_and_dialogs():
    main = wait_for(lambda: window("Quillmere"), "the main window")
    # The list is filled by the simulated device's reply.
    wait_for(lambda: next((n for n in descendants(main) if n.get_role_name() == "table cell"
                           and n.get_name() == "127.0.5.10"), None), "the device's row")
    check("main window", main)

    press(main, "Help...")
    about = wait_for(lambda: window("About Quillmere"), "About Quillmere")
    check("About Quillmere", about)
    press(about, "OK")
    gone("About Quillmere")

    press(main, "Set IP Address...")
    set_ip = wait_for(lambda: window_starting("Set "), "Set IP Address")
    check("Set IP Address", set_ip)
    press(set_ip, "OK")
    password = wait_for(lambda: window("Enter Password"), "Enter Password")
    check("Enter Password", password)
    press(password, "Cancel")
    gone("Enter Password")


def adapter_choice():
    dialog = wait_for(lambda: window("Choose Adapter for Discovery"), "Choose Adapter for Discovery")
    check("Choose Adapter for Discovery", dialog)
    press(dialog, "Cancel")


{"main": main_window_and_dialogs, "adapters": adapter_choice}[sys.argv[1]]()
if problems:
    sys.exit("accessibility:\n  " + "\n  ".join(problems))
print("accessibility: every control has a name")
