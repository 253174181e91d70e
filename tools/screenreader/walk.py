#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The Tessaly developers
# SPDX-License-Identifier: GPL-3.0-or-later

"""Walks Tessaly's screens over the accessibility bus, as a screen reader meets them.

Run by scripts/screenreader-walk, which starts the X server, the session and accessibility buses,
the sample service and the app. This client drives the app with keys (xdotool), reads every
element it reaches (role, name, description, states, and the table and value interfaces) and
listens to the events a screen reader speaks from (focus, state, name and description changes,
alerts shown). It prints, for each screen, what is heard: a line per element in the words a
screen reader uses, followed by the raw role and states.
"""

import os
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

S = Atspi.StateType
R = Atspi.Role

# The states a screen reader speaks, in the order it speaks them.
SPOKEN_STATES = [
    (S.CHECKED, "checked"),
    (S.PRESSED, "pressed"),
    (S.SELECTED, "selected"),
    (S.EXPANDED, "expanded"),
    (S.COLLAPSED, "collapsed"),
    (S.READ_ONLY, "read only"),
]
# Roles a screen reader does not name when it reads an element.
UNSPOKEN_ROLES = {R.LABEL, R.STATIC, R.PANEL, R.FILLER, R.UNKNOWN, R.SECTION}


def role_words(acc):
    role = acc.get_role()
    if role == R.PUSH_BUTTON:
        return "button"
    if role in UNSPOKEN_ROLES:
        return ""
    return acc.get_role_name()


def states_of(acc):
    states = acc.get_state_set()
    return states, [Atspi.StateType(s).value_nick for s in states.get_states()]


def heard(acc):
    """One element as a screen reader reads it on reaching it."""
    try:
        name = acc.get_name() or ""
        description = acc.get_description() or ""
        states, _ = states_of(acc)
    except GLib.Error:
        return "(gone)"
    words = [name] if name else []
    role = role_words(acc)
    if role:
        words.append(role)
    checkable = states.contains(S.CHECKABLE)
    for state, word in SPOKEN_STATES:
        if states.contains(state):
            words.append(word)
    if checkable and not states.contains(S.CHECKED):
        words.append("not checked")
    if not states.contains(S.SENSITIVE) or not states.contains(S.ENABLED):
        words.append("grayed")
    value = value_words(acc)
    if value:
        words.append(value)
    text = ", ".join(words)
    if description:
        text += ". " + description
    return text


def value_words(acc):
    if "Value" not in acc.get_interfaces():
        return ""
    try:
        current = Atspi.Value.get_current_value(acc)
        low, high = Atspi.Value.get_minimum_value(acc), Atspi.Value.get_maximum_value(acc)
    except GLib.Error:
        return ""
    if acc.get_role() == R.PROGRESS_BAR and high > low:
        return "%d percent" % round(100 * (current - low) / (high - low))
    return "%g" % current


def raw(acc):
    try:
        _, names = states_of(acc)
        return "[%s] {%s}" % (acc.get_role_name(), " ".join(sorted(names)))
    except GLib.Error:
        return "[gone]"


def described(acc):
    """What is heard on reaching `acc`, then its raw role and states."""
    return heard(acc) + "   " + raw(acc)


def table_words(acc):
    if "Table" not in acc.get_interfaces():
        return ""
    T = Atspi.Table
    try:
        rows, columns = T.get_n_rows(acc), T.get_n_columns(acc)
    except GLib.Error:
        return "table interface that fails"
    headers = []
    for column in range(columns):
        header = T.get_column_header(acc, column)
        headers.append(header.get_name() if header else T.get_column_description(acc, column) or "?")
    cells = []
    for row in range(min(rows, 2)):
        cells.append(" | ".join((T.get_accessible_at(acc, row, c) or acc).get_name() for c in range(columns)))
    return "table with %d rows, %d columns; headers: %s; first rows: %s" % (
        rows, columns, ", ".join(headers), " / ".join(cells))


class Recorder:
    """Keeps the events that a screen reader speaks from, as they arrive."""

    TYPES = [
        "object:state-changed:focused",
        "object:state-changed:checked",
        "object:state-changed:selected",
        "object:state-changed:expanded",
        "object:state-changed:sensitive",
        "object:state-changed:showing",
        "object:property-change:accessible-name",
        "object:property-change:accessible-description",
        "object:property-change:accessible-value",
        "object:value-changed",
        "object:announcement",
        "window:activate",
    ]

    def __init__(self):
        self.events = []
        self.focus = None
        self.listener = Atspi.EventListener.new(self.on_event)
        for kind in self.TYPES:
            self.listener.register(kind)

    def on_event(self, event):
        try:
            self.keep(event)
        except GLib.Error:
            # The element went before the event was read: a row scrolled out of view.
            pass

    def keep(self, event):
        if event.source.get_process_id() != APP_PID:
            return
        if event.type == "object:state-changed:focused" and event.detail1:
            self.focus = event.source
        # A hidden element, or one that stops showing, is not spoken.
        if event.type == "object:state-changed:showing" and not event.detail1:
            return
        if event.type.startswith("object:state-changed:") and event.type != "object:state-changed:focused":
            if event.type.endswith("showing") and event.source.get_role() not in (R.ALERT, R.NOTIFICATION):
                return
        # What the element says now, while it is still there to be read.
        if event.type.endswith("accessible-name"):
            data = event.source.get_name()
        elif event.type.endswith("accessible-description"):
            data = event.source.get_description()
        else:
            data = ""
        self.events.append((event.type, event.detail1, event.source, data))

    def pump(self, seconds=0.6):
        context = GLib.MainContext.default()
        end = time.time() + seconds
        while time.time() < end:
            while context.pending():
                context.iteration(False)
            time.sleep(0.02)

    def take(self):
        events, self.events = self.events, []
        return events


def event_words(kind, detail, source, data):
    try:
        return event_text(kind, detail, source, data)
    except GLib.Error:
        return kind + " (from an element that is gone)"


def event_text(kind, detail, source, data):
    what = kind.split(":")[-1]
    who = heard(source)
    if kind == "object:state-changed:focused":
        return "focus -> " + who + "   " + raw(source)
    if kind.startswith("object:state-changed:"):
        return "%s %s on %s" % (what, "on" if detail else "off", who)
    if kind.startswith("object:property-change:"):
        return "%s changed to %r on %s" % (what, data, source.get_name() + " " + raw(source))
    if kind == "object:announcement":
        return "announcement %r" % data
    return "%s %s" % (kind, who)


def find_app():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_process_id() == APP_PID:
            return app
    return None


def children(acc):
    """The children of `acc`, in order; none once it has gone."""
    try:
        count = acc.get_child_count()
    except GLib.Error:
        return
    for i in range(count):
        child = acc.get_child_at_index(i)
        if child is not None:
            yield child


def walk_tree(acc, depth=0, out=None, limit=40):
    """Every element below `acc` that shows, a line each, in tree order."""
    out = [] if out is None else out
    for child in children(acc):
        states, _ = states_of(child)
        if not states.contains(S.SHOWING):
            continue
        line = "  " * depth + "- " + described(child)
        table = table_words(child)
        if table:
            line += "\n" + "  " * depth + "    " + table
        out.append(line)
        if child.get_role() == R.TABLE:
            continue
        if child.get_role() == R.LIST and child.get_child_count() > limit:
            out.append("  " * depth + "    (%d children)" % child.get_child_count())
            continue
        walk_tree(child, depth + 1, out, limit)
    return out


def focus(acc):
    """Gives `acc` the keyboard focus, as a screen reader's "focus this" does."""
    Atspi.Component.grab_focus(acc)


def settle(recorder, wait=0.3):
    """Lets the events of what was just done arrive and drops them: the next step hears none."""
    recorder.pump(wait)
    recorder.take()


def focus_on(recorder, acc, wait=0.3):
    """Gives `acc` the focus before the next step, which hears nothing of the move."""
    focus(acc)
    settle(recorder, wait)


def to_search_field(recorder, wait=0.3):
    """Ctrl+F: the list screen's search field has the focus before the next step."""
    keys("ctrl+f")
    settle(recorder, wait)


def keys(*names):
    for name in names:
        subprocess.run(["xdotool", "key", "--delay", "60", name], check=True)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "80", text], check=True)


def section(title):
    print("\n## " + title, flush=True)


def spoken(recorder, kind, source):
    """Whether a screen reader speaks from this event: focus moves, alerts that show, and changes
    to the element that has the focus (or to a progress bar)."""
    if kind in ("object:state-changed:focused", "object:announcement"):
        return True
    if kind == "object:state-changed:showing":
        return True
    try:
        if source.get_role() == R.PROGRESS_BAR:
            return True
        return recorder.focus is not None and source == recorder.focus
    except GLib.Error:
        return False


def step(recorder, label, *key_names, wait=0.6, text=None):
    """Presses `key_names` (or types `text`) and prints what a screen reader hears from it."""
    recorder.take()
    if text is not None:
        type_text(text)
    else:
        keys(*key_names)
    recorder.pump(wait)
    print("* " + label)
    unspoken = 0
    for kind, detail, source, data in recorder.take():
        if spoken(recorder, kind, source):
            print("    " + event_words(kind, detail, source, data))
        else:
            unspoken += 1
    if unspoken:
        print("    (%d changes elsewhere, not spoken)" % unspoken)
    sys.stdout.flush()


def steps(recorder, *presses):
    """Presses the key of each (label, key) pair in turn, printing what is heard from each."""
    for label, key in presses:
        step(recorder, label, key)


def open_screen(app, recorder, label, key, title, presses, wait=1.5):
    """Presses the `key` that opens a screen, then prints its elements and its Tab order."""
    step(recorder, label, key, wait=wait)
    screen(app, recorder, title, presses)


def dump(app, title):
    section(title + ": the elements on screen")
    window = app.get_child_at_index(0)
    for line in walk_tree(window):
        print(line)
    sys.stdout.flush()


def tab_walk(recorder, title, presses, key="Tab"):
    section(title + ": %s order" % key)
    for _ in range(presses):
        recorder.take()
        keys(key)
        recorder.pump(0.35)
        focused = [s for k, d, s, _ in recorder.take() if k == "object:state-changed:focused" and d]
        heard_now = described(focused[-1]) if focused else "(no focus event)"
        print("  %s -> %s" % (key, heard_now))
    sys.stdout.flush()


def screen(app, recorder, title, presses):
    """A screen's elements, then its Tab order over `presses` presses."""
    dump(app, title)
    tab_walk(recorder, title, presses)


def show_table(table):
    print("  table: " + heard(table) + "\n    " + table_words(table))


def find(acc, predicate, depth=0):
    for child in children(acc):
        if predicate(child):
            return child
        if depth < 40:
            found = find(child, predicate, depth + 1)
            if found is not None:
                return found
    return None


def named(app, name, role=None):
    return find(app, lambda a: a.get_name() == name and (role is None or a.get_role() == role))


def main():
    Atspi.init()
    recorder = Recorder()
    app = None
    end = time.time() + 60
    while app is None and time.time() < end:
        recorder.pump(0.3)
        app = find_app()
    if app is None:
        raise SystemExit("The app did not appear on the accessibility bus")
    # The list is ready once its rows are there, or once the first update has failed.
    end = time.time() + 180
    while time.time() < end:
        recorder.pump(0.5)
        areas = named(app, "Areas", R.LIST)
        if areas is not None and areas.get_child_count() > 10 and find(app, is_cancel) is None:
            break
        if find(app, lambda a: a.get_role() == R.ALERT and a.get_state_set().contains(S.SHOWING)) is not None:
            break
    subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "Tessaly", "windowfocus", "--sync"], check=False,
                   stdout=subprocess.DEVNULL)
    settle(recorder, 1.5)

    for scenario in SCENARIOS:
        scenario(app, recorder)


def is_cancel(acc):
    return acc.get_name() == "Cancel the update" and acc.get_state_set().contains(S.SHOWING)


def first_start(app, recorder):
    """With the service out of reach: the failure as it is announced, and the ways on."""
    screen(app, recorder, "First start, the download failed", 10)


def list_screen(app, recorder):
    screen(app, recorder, "List screen", 16)
    tab_walk(recorder, "List screen", 4, key="shift+Tab")


def list_keys(app, recorder):
    section("List screen: keys in the list")
    to_search_field(recorder, 0.4)
    steps(
        recorder,
        ("Down from the search field", "Down"),
        ("Down", "Down"),
        ("Space checks the row", "space"),
        ("Down", "Down"),
        ("Space checks the row", "space"),
        ("End", "End"),
        ("Space checks the last row", "space"),
        ("Home", "Home"),
    )
    dump(app, "List screen with three checked")
    tab_walk(recorder, "List screen with three checked (from the list)", 6, key="shift+Tab")


def sorting(app, recorder):
    section("List screen: sorting")
    to_search_field(recorder, 0.4)
    headers = columns(app)
    print("  headers: " + " / ".join(heard(h) for h in headers))
    if headers:
        focus_on(recorder, headers[0], 0.4)
        step(recorder, "Space on the first header", "space", wait=1.0)
        step(recorder, "Space again", "space", wait=1.0)
        print("  headers: " + " / ".join(heard(h) for h in columns(app)))


def columns(app):
    found = []

    def collect(acc, depth=0):
        for child in children(acc):
            if child.get_role() in (R.COLUMN_HEADER, R.TABLE_COLUMN_HEADER) and child.get_state_set().contains(S.SHOWING):
                found.append(child)
            elif child.get_role() not in (R.TABLE, R.LIST) and depth < 30:
                collect(child, depth + 1)

    collect(app)
    return found


def search(app, recorder):
    section("List screen: search")
    to_search_field(recorder, 0.4)
    step(recorder, "typed 'ply'", text="ply", wait=1.5)
    step(recorder, "typed 'zzz'", text="zzz", wait=1.5)
    step(recorder, "Escape empties the field", "Escape", wait=1.5)


def age_bands(app, recorder):
    section("List screen: the age bands")
    opener = find(app, lambda a: (a.get_name() or "").startswith("Age bands"))
    if opener is None:
        print("  (no age band opener found)")
        return
    print("  opener: " + described(opener))
    focus_on(recorder, opener, 0.4)
    step(recorder, "Space opens the panel", "space")
    tab_walk(recorder, "Age panel", 4)
    steps(recorder, ("Space on a band", "space"), ("Space again", "space"))
    focus_on(recorder, opener)
    step(recorder, "Space closes the panel", "space")


def statistics_page(app, recorder):
    button = named(app, "Change since previous week")
    if button is None:
        print("  (no statistics button)")
        return
    focus_on(recorder, button)
    open_screen(app, recorder, "Space on 'Change since previous week'", "space", "Statistics page", 6)
    step(recorder, "Escape goes back", "Escape", wait=1.0)


def details(app, recorder):
    to_search_field(recorder)
    keys("Down")
    settle(recorder)
    open_screen(app, recorder, "Enter opens the details", "Return", "Details screen", 12)
    section("Details screen: the chart by keys")
    chart = find(app, lambda a: a.get_role() == R.CHART)
    if chart is not None:
        focus_on(recorder, chart)
        print("  chart: " + heard(chart))
        steps(recorder, ("Left", "Left"), ("Left", "Left"), ("End", "End"))
    section("Details screen: the heat map")
    tab = named(app, "Rates by age band", R.PAGE_TAB)
    if tab is not None:
        focus_on(recorder, tab)
        step(recorder, "Space on 'Rates by age band'", "space")
        dump(app, "Details screen, heat map")
        heat = find(app, lambda a: a.get_role() in (R.CHART, R.TABLE, R.IMAGE) and "age" in (a.get_name() or "").lower())
        if heat is not None:
            focus_on(recorder, heat)
            steps(recorder, ("Right", "Right"), ("Down", "Down"))
        step(recorder, "back to the series tab", "shift+Tab")
    section("Details screen: the daily table")
    table = find(app, lambda a: a.get_role() == R.TABLE and "Daily" in (a.get_name() or ""))
    if table is not None:
        focus_on(recorder, table, 0.4)
        show_table(table)
        steps(recorder, ("Down", "Down"), ("Right", "Right"), ("Page Down", "Next"))
    step(recorder, "Escape goes back to the list", "Escape", wait=1.0)


def comparison(app, recorder):
    compare = find(app, lambda a: (a.get_name() or "").startswith("Compare the checked areas"))
    if compare is None:
        print("  (no Compare button)")
        return
    focus_on(recorder, compare)
    open_screen(app, recorder, "Space on Compare", "space", "Comparison", 10)
    section("Comparison: chart and table by keys")
    chart = find(app, lambda a: a.get_role() == R.CHART)
    if chart is not None:
        focus_on(recorder, chart)
        steps(recorder, ("Left on the chart", "Left"), ("Left", "Left"))
    table = find(app, lambda a: a.get_role() == R.TABLE)
    if table is not None:
        show_table(table)
        focus_on(recorder, table)
        steps(recorder, ("Down in the table", "Down"), ("Right", "Right"))
    step(recorder, "Escape goes back to the list", "Escape", wait=1.0)


def map_screen(app, recorder):
    to_search_field(recorder)
    step(recorder, "Ctrl+M", "ctrl+m", wait=1.5)
    dump(app, "Map")
    steps(recorder, ("Right on the map", "Right"), ("Down", "Down"), ("Space checks the area", "space"))
    tab_walk(recorder, "Map", 6)
    step(recorder, "Escape", "Escape", wait=1.0)


def dialogs(app, recorder):
    to_search_field(recorder)
    for title, key, presses in (("Preferences", "ctrl+comma", 10), ("Help", "F1", 4)):
        open_screen(app, recorder, "%s opens (%s)" % (title, key), key, title, presses, wait=1.2)
        step(recorder, "Escape closes it", "Escape", wait=0.8)
    # About is reached from the menu.
    menu = named(app, "Menu", R.PUSH_BUTTON)
    if menu is not None:
        focus_on(recorder, menu)
        step(recorder, "Space opens the menu", "space", wait=0.8)
        tab_walk(recorder, "Menu", 7, key="Down")
        open_screen(app, recorder, "Enter on the last entry", "Return", "About", 4, wait=1.0)
        step(recorder, "Escape closes it", "Escape", wait=0.8)


def import_screen(app, recorder):
    to_search_field(recorder)
    open_screen(app, recorder, "Ctrl+O opens the file dialog", "ctrl+o", "Import: the file dialog", 8, wait=2.0)
    step(recorder, "Escape closes it", "Escape", wait=0.8)


def update(app, recorder):
    to_search_field(recorder)
    button = find(app, lambda a: (a.get_name() or "") == "Update case data")
    if button is not None:
        focus_on(recorder, button)
    step(recorder, "Space on Update", "space", wait=0.5)
    bar = find(app, lambda a: a.get_role() == R.PROGRESS_BAR)
    if bar is not None:
        print("  progress bar: " + described(bar))
    step(recorder, "(the update runs)", wait=float(os.environ.get("WALK_UPDATE_WAIT", "6")))
    dump(app, "List after the update")


SCENARIOS = [list_screen, sorting, search, list_keys, age_bands, statistics_page, details, comparison,
             map_screen, dialogs, import_screen, update]
OTHER_SCENARIOS = [first_start]

if __name__ == "__main__":
    APP_PID = int(sys.argv[1])
    only = sys.argv[2:]
    if only:
        SCENARIOS = [s for s in SCENARIOS + OTHER_SCENARIOS if s.__name__ in only]
    main()
