#!/usr/bin/python3
"""Drives the Linux window through the steps of the Windows window test that
reach the wire, as a screen reader's user would (AT-SPI), so that both
windows' requests can be compared: the first adapter chosen, Configure on
the device without an address (10.99.0.10/16, gateway 10.99.0.1), its page
opened, Set IP Address on "Rack console" (10.99.0.31) refused with a wrong
password, then Refresh.

Usage: linux_window_steps.py URL_LOG   (the program runs, on the bus and the
display of the caller; its browser writes the addresses to URL_LOG)
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.realpath(__file__)), "..", "ui"))
from gi.repository import GLib  # noqa: E402
from atspi_window import Atspi, descendants, gone, press, wait_for, window  # noqa: E402

ORDINALS = ("first", "second", "third", "fourth")


def cells(main):
    main.clear_cache()  # the rows now, not those the cache last saw
    return [node for node in descendants(main) if node.get_role_name() == "table cell"]


def cell_named(main, text):
    try:
        return next((node for node in cells(main) if node.get_name() == text), None)
    except GLib.Error:
        return None  # a cell of rows the list has just replaced: looked for again


def listed(main, *texts):
    """The list shows a cell with each text (and so is done rebuilding)."""
    return True if all(cell_named(main, text) for text in texts) else None


def set_address(dialog, control, address):
    for ordinal, number in zip(ORDINALS, address.split(".")):
        name = f"{control}, {ordinal} number"
        field = next((node for node in descendants(dialog) if node.get_name() == name), None)
        if field is None:
            sys.exit(f"linux window: no field {name!r}")
        Atspi.EditableText.set_text_contents(field, number)


def select_row_of(main, text):
    """A click on the row's cell, as a user's mouse gives it."""
    def clicked():
        cell = cell_named(main, text)
        try:
            place = Atspi.Component.get_extents(cell, Atspi.CoordType.SCREEN)
        except (GLib.Error, TypeError):
            return None  # not listed yet, or the rows just replaced
        Atspi.generate_mouse_event(place.x + place.width // 2, place.y + place.height // 2, "b1c")
        return True
    wait_for(clicked, f"the row of {text!r}")


def main(url_log):
    adapters = wait_for(lambda: window("Choose Adapter for Discovery"), "the adapter choice")
    press(adapters, "OK")
    main_window = wait_for(lambda: window("Quillmere"), "the main window")
    wait_for(lambda: listed(main_window, "New camera", "Rack console", "0.0.0.0"), "three devices listed")

    # The first row, selected by the first update: the device without an address.
    press(main_window, "Configure...")
    set_ip = wait_for(lambda: window("Set Tarq CAM-1 Network Camera IP Address"), "Set IP Address")
    set_address(set_ip, "IP Address", "10.99.0.10")
    set_address(set_ip, "Subnet Mask", "255.255.0.0")
    set_address(set_ip, "Default Gateway", "10.99.0.1")
    press(set_ip, "OK")
    wait_for(lambda: True if "http://10.99.0.10" in open(url_log).read() else None, "the page request")
    wait_for(lambda: listed(main_window, "10.99.0.10", "Rack console"), "the device at its new address")

    select_row_of(main_window, "Rack console")
    press(main_window, "Set IP Address...")
    set_ip = wait_for(lambda: window("Set Tarq SC-8 Serial Console IP Address"), "Set IP Address")
    set_address(set_ip, "IP Address", "10.99.0.31")
    press(set_ip, "OK")
    password = wait_for(lambda: window("Enter Password"), "Enter Password")
    field = next(node for node in descendants(password) if node.get_name() == "Password")
    Atspi.EditableText.set_text_contents(field, "wrong")
    press(password, "OK")
    # The message box has the main window's title.
    refusal = wait_for(lambda: window("Quillmere", besides=main_window), "the refusal")
    press(refusal, "OK")
    gone("Set Tarq SC-8 Serial Console IP Address")

    press(main_window, "Refresh")
    wait_for(lambda: listed(main_window, "Searching..."), "\"Searching...\"")
    wait_for(lambda: listed(main_window, "10.99.0.10", "Rack console"), "the devices again")
    print("linux window: steps done")


main(sys.argv[1])
