#!/usr/bin/env python3
"""The program on a real X display, as keyboard and screen-reader users meet it.

Usage: session_check.py PROGRAM CLASSFILE LARGE_CLASSFILE [SHOTS_DIR DARK_PROGRAM]

Starts a private X server and a private session bus with its accessibility bus, runs PROGRAM on
CLASSFILE, then checks through the accessibility tree that every window is read with its role
(frame or dialog), its name and whether it is modal, that every control has a name (none named for
a file or with a key in it), and that the menu letters and shortcuts do their commands, pressing
the keys with xdotool. Then it runs PROGRAM
at twice the scale on LARGE_CLASSFILE (long enough for a report's progress window to stay a
while), opens each of its windows in turn and checks that every control shown lies inside its
window. With SHOTS_DIR it also leaves screenshots there: the main window as it starts, under
DARK_PROGRAM (the program under a dark palette), and each window at twice the scale. Exits 77 when
the display or the accessibility bus cannot be had, so the suite reports the check as skipped.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
failures = []


def skip(why):
    # What has failed already is not hidden behind a skip.
    if failures:
        print("FAIL %s, after %d check(s) failed" % (why, len(failures)))
        sys.exit(1)
    print("SKIP: " + why)
    sys.exit(SKIP)


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)
    return ok


def wait_for(condition, seconds=10.0):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = condition()
        if value:
            return value
        time.sleep(0.1)
    return condition()


# Controls a screen reader announces by their names: each one shown must have one.
NAMED_ROLES = ("push button", "toggle button", "radio button", "check box", "text", "list",
               "combo box", "page tab", "menu item", "menu", "spin button", "progress bar",
               "image", "scroll pane", "slider")


def read_window(pyatspi, w, what, role, modal, extra_named=()):
    """Checks how a screen reader meets the window `w`: as a `role`, modal or not, every control
    it shows with a name, none named for a file or with a shortcut in its name. `extra_named`
    lists (role, name) pairs that must be among its controls."""
    found = []
    stack = [w]
    while stack:
        n = stack.pop()
        try:
            r, nm, states = n.getRoleName(), n.name or "", n.getState()
            if not states.contains(pyatspi.STATE_SHOWING):
                continue
            if n is not w:
                found.append((r, nm))
            if r not in ("list", "table", "tree", "tree table"):
                stack.extend(c for c in n if c is not None)
        except Exception:
            continue
    print("accessibility tree of the %s (%s %r%s):" % (
        what, w.getRoleName(), w.name, ", modal" if w.getState().contains(pyatspi.STATE_MODAL)
        else ""))
    for r, nm in sorted(set(found)):
        print("    %-14s %r" % (r, nm))
    check(w.getRoleName() == role, "the %s is read as a %s (read as a %s)" %
          (what, role, w.getRoleName()))
    check(w.getState().contains(pyatspi.STATE_MODAL) == modal,
          "the %s is read as %s" % (what, "modal" if modal else "not modal"))
    check(bool((w.name or "").strip()), "the %s has a name" % what)
    unnamed = sorted({r for r, nm in found if r in NAMED_ROLES and not nm.strip()})
    check(not unnamed, "every control of the %s has a name (unnamed: %s)" % (what, unnamed))
    odd = sorted({nm for r, nm in found if "\t" in nm or
                  nm.lower().rsplit(".", 1)[-1] in ("bmp", "ico", "svg", "png")})
    check(not odd, "no control of the %s is named for a file or a key (%s)" % (what, odd))
    for r, nm in extra_named:
        check((r, nm) in found, "the %s holds a %s named %r" % (what, r, nm))


def start_display():
    read, write = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write), "-screen", "0", "2400x1600x24", "-nolisten", "tcp"],
        pass_fds=[write], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read, 16)
        if not chunk:
            break
        number += chunk
    os.close(read)
    if not number.strip():
        server.kill()
        skip("the virtual X server did not start")
    return server, ":" + number.decode().strip()


class Run:
    """PROGRAM on CLASSFILE on a display of its own, with a home and settings of its own."""

    def __init__(self, program, class_file, prefix, **extra_env):
        self.server, display = start_display()
        self.home = tempfile.mkdtemp(prefix=prefix)
        runtime = os.path.join(self.home, "run")
        os.makedirs(runtime, mode=0o700)
        env = dict(os.environ, DISPLAY=display, HOME=self.home,
                   XDG_CONFIG_HOME=os.path.join(self.home, "cfg"), XDG_RUNTIME_DIR=runtime,
                   QT_QPA_PLATFORM="xcb", **extra_env)
        self.xenv = dict(os.environ, DISPLAY=display)
        self.app = subprocess.Popen([program, class_file], env=env, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)

    def end(self):
        if self.app.poll() is None:
            self.app.kill()
            self.app.wait()
        self.server.kill()
        self.server.wait()
        shutil.rmtree(self.home, ignore_errors=True)


def inner(program, class_file, shots):
    try:
        import pyatspi
    except ImportError:
        skip("pyatspi is not installed (python3-pyatspi)")

    run = Run(program, class_file, "scrivelander-session-", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    app, xenv = run.app, run.xenv

    def xdotool(*args):
        subprocess.run(["xdotool", *args], env=xenv, check=False)

    try:
        def application():
            desktop = pyatspi.Registry.getDesktop(0)
            for a in desktop:
                if a is not None and a.name == "Scrivelander":
                    return a
            return None

        if not wait_for(application, 30):
            skip("the program did not appear on the accessibility bus")

        def nodes(root):
            out, stack = [], [root]
            while stack:
                n = stack.pop()
                try:
                    states = n.getState()
                    out.append((n.getRoleName(), n.name or "", states, n))
                    stack.extend(c for c in n if c is not None)
                except Exception:
                    continue
            return out

        def showing(role, name):
            for r, nm, states, n in nodes(application()):
                if r == role and nm == name and states.contains(pyatspi.STATE_SHOWING):
                    return n
            return None

        def main_frame():
            for r, nm, states, n in nodes(application()):
                if r == "frame" and nm.startswith("'Scrivelander'") and \
                        states.contains(pyatspi.STATE_SHOWING):
                    return n
            return None

        frame = wait_for(main_frame, 15)
        if not check(frame is not None, "the main window shows, captioned with its file"):
            return
        # The splash stands over the main window for five seconds; a click closes it.
        wait_for(lambda: len([1 for r, nm, s, n in nodes(application())
                              if r in ("frame", "window", "dialog")
                              and s.contains(pyatspi.STATE_SHOWING)]) > 1, 5)
        xdotool("mousemove", "1200", "800", "click", "1")
        wait_for(lambda: len([1 for r, nm, s, n in nodes(application())
                              if r in ("frame", "window", "dialog")
                              and s.contains(pyatspi.STATE_SHOWING)]) == 1, 8)

        def centre(node):
            e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            return str(e.x + e.width // 2), str(e.y + e.height // 2)

        def click(node):
            x, y = centre(node)
            xdotool("mousemove", x, y, "click", "1")
            time.sleep(0.3)

        tree = nodes(frame)
        names = {(r, nm) for r, nm, s, n in tree}
        print("accessibility tree of the main window:")
        for r, nm in sorted(names):
            print("    %-14s %r" % (r, nm))

        def named(name, roles):
            return next((n for r, nm, s, n in tree if nm == name and r in roles), None)

        # One letter is chosen at a time: the letters are radio buttons.
        for letter in "ABCDEFGHIJKLMNOPQRSTUVWXYZ":
            check(named(letter, ("radio button",)) is not None,
                  "letter button %s is a radio button named %r" % (letter, letter))
        for name, roles in [("Entries", ("list",)), ("Report", ("text",)),
                            ("Last Name", ("text",)), ("First", ("text",)),
                            ("Author", ("text",)), ("Date", ("text",)), ("Title", ("text",)),
                            ("Chapter", ("combo box", "text")),
                            ("List by Title", ("check box",)),
                            ("ALL", ("page tab",)), ("Group A", ("page tab",)),
                            ("Group B", ("page tab",))] + \
                [(b, ("push button",)) for b in ("New", "Copy", "Delete", "Save", "Undo",
                                                 "Find", "Teacher Only")]:
            check(named(name, roles) is not None, "%s is named %r" % ("/".join(roles), name))
        interactive = ("push button", "toggle button", "radio button", "check box", "text",
                       "list", "combo box", "page tab", "menu item", "menu")
        unnamed = [r for r, nm, s, n in tree if r in interactive and not nm.strip()
                   and s.contains(pyatspi.STATE_SHOWING)]
        check(not unnamed, "every control shown has a name (unnamed: %s)" % unnamed)
        read_window(pyatspi, frame, "main window", "frame", False)

        if shots:
            photograph(xenv, os.path.join(shots, "main-window.png"))

        # Menu letters, from the field whose prompt used to take Alt+F.
        click(named("First", ("text",)))
        # An item's name is its words; the shortcut is not part of it.
        for keys, menu, item in [("alt+f", "File", "New File..."), ("alt+s", "Student", "Copy"),
                                 ("alt+s", "Student", "New"), ("alt+s", "Student", "Delete")]:
            xdotool("key", keys)
            check(wait_for(lambda: showing("menu item", item), 3) is not None,
                  "%s opens the %s menu, with %r" % (keys, menu, item))
            items = [nm for r, nm, st, n in nodes(application()) if r == "menu item"
                     and st.contains(pyatspi.STATE_SHOWING)]
            check(not [nm for nm in items if "\t" in nm],
                  "no item of the %s menu has a key in its name (%s)" % (menu, items))
            xdotool("key", "Escape")
            xdotool("key", "Escape")
            wait_for(lambda: showing("menu item", item) is None, 3)

        def top_level(caption):
            for w in application():
                try:
                    if w.name == caption and w.getState().contains(pyatspi.STATE_SHOWING):
                        return w
                except Exception:
                    continue
            return None

        # Shortcuts that open a window, from the list; Escape closes each again.
        for keys, caption, role, modal, holds in [
                ("ctrl+f", "Find Matching Book Entries", "dialog", True, ()),
                ("ctrl+o", "Open a Different File", "dialog", True, ()),
                ("F1", "Scrivelander Help", "frame", False,
                 [("push button", "Contents"), ("text", "Search"), ("label", "Help text")])]:
            click(named("Entries", ("list",)))
            xdotool("key", keys)
            opened = wait_for(lambda: top_level(caption), 5)
            if check(opened is not None, "%s opens %r" % (keys, caption)):
                read_window(pyatspi, opened, "window %r" % caption, role, modal, holds)
            xdotool("key", "Escape")
            wait_for(lambda: not any(nm == caption and s.contains(pyatspi.STATE_SHOWING)
                                     for r, nm, s, n in nodes(application())), 5)

        def selected_tab():
            # The toolkit marks the current tab as focused where others mark it selected.
            for r, nm, s, n in nodes(frame):
                if r == "page tab" and (s.contains(pyatspi.STATE_SELECTED) or
                                        s.contains(pyatspi.STATE_FOCUSED)):
                    return nm
            return None

        click(named("Entries", ("list",)))
        before = selected_tab()
        xdotool("key", "ctrl+Tab")
        after = wait_for(lambda: selected_tab() if selected_tab() != before else None, 3)
        check(before == "ALL" and after == "Group A",
              "ctrl+Tab goes from ALL to Group A (from %r to %r)" % (before, after))
        xdotool("key", "ctrl+shift+Tab")
        check(wait_for(lambda: selected_tab() == "ALL", 3), "ctrl+shift+Tab goes back to ALL")

        def sensitive(button):
            n = named(button, ("push button",))
            return n is not None and n.getState().contains(pyatspi.STATE_SENSITIVE)

        click(named("Title", ("text",)))
        check(wait_for(lambda: sensitive("Save"), 3), "entering Title offers Save")
        xdotool("type", "--delay", "20", " Too")
        xdotool("key", "ctrl+s")
        check(wait_for(lambda: not sensitive("Save") and sensitive("Undo"), 5),
              "ctrl+s saves: Save is done and Undo is offered")
        click(named("Entries", ("list",)))
        xdotool("key", "ctrl+z")
        check(wait_for(lambda: not sensitive("Undo"), 5), "ctrl+z undoes the save")

        xdotool("key", "ctrl+q")
        try:
            code = app.wait(timeout=10)
            check(code == 0, "ctrl+q ends the program (exit code %s)" % code)
        except subprocess.TimeoutExpired:
            check(False, "ctrl+q ends the program")
    finally:
        run.end()


def photograph(xenv, shot):
    """Photographs the main window, whole, wherever it stands on the screen."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^'Scrivelander'"],
                           env=xenv, capture_output=True, text=True).stdout.split()
    if found:
        subprocess.run(["import", "-window", found[0], shot], env=xenv, check=False)
        print("screenshot " + shot)


def screenshot(program, class_file, shot):
    """Starts `program` on its own display, lets the splash go and photographs the main window."""
    run = Run(program, class_file, "scrivelander-shot-")
    xenv = run.xenv

    def shown(name):
        return subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name], env=xenv,
                              capture_output=True, text=True).stdout.split()

    try:
        wait_for(lambda: shown("^'Scrivelander'"), 15)
        wait_for(lambda: shown("^Scrivelander$"), 5)
        subprocess.run(["xdotool", "mousemove", "1200", "800", "click", "1"], env=xenv)
        wait_for(lambda: not shown("^Scrivelander$"), 8)
        photograph(xenv, shot)
    finally:
        run.end()


def tour_at_twice_the_scale(program, class_file, shots):
    """Opens every window of the program at twice the scale, one after the other, and checks that
    each control shown lies inside its window; with `shots`, photographs each window there."""
    import pyatspi

    run = Run(program, class_file, "scrivelander-scale-", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
              QT_SCALE_FACTOR="2")
    app, xenv = run.app, run.xenv

    def xdotool(*args):
        return subprocess.run(["xdotool", *args], env=xenv, check=False, capture_output=True,
                              text=True).stdout

    # Lists and scrolled panes hold rows and pages that are meant to reach past their frame; the
    # frame itself is checked, what scrolls inside it is not.
    scrolled = ("list", "table", "tree", "tree table", "scroll pane", "viewport")

    # One child that has gone (a program that ended a moment ago) does not hide the others.
    def children(node):
        out = []
        try:
            count = node.childCount
        except Exception:
            return out
        for i in range(count):
            try:
                c = node.getChildAtIndex(i)
            except Exception:
                continue
            if c is not None:
                out.append(c)
        return out

    def application():
        for a in children(pyatspi.Registry.getDesktop(0)):
            if a.name == "Scrivelander":
                return a
        return None

    def windows():
        a = application()
        out = []
        for w in children(a) if a is not None else []:
            try:
                if w.getRoleName() in ("frame", "dialog", "window", "alert") and \
                        w.getState().contains(pyatspi.STATE_SHOWING):
                    out.append(w)
            except Exception:
                continue
        return out

    def is_main(w):
        return (w.name or "").startswith("'Scrivelander'")

    def window(caption):
        return next((w for w in windows() if (w.name or "") == caption), None)

    def extents(node):
        return node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)

    def descendants(root):
        out, stack = [], children(root)
        while stack:
            n = stack.pop()
            try:
                role, states = n.getRoleName(), n.getState()
            except Exception:
                continue
            if not states.contains(pyatspi.STATE_SHOWING):
                continue
            out.append((role, n.name or "", n))
            if role not in scrolled:
                stack.extend(children(n))
        return out

    # How many screen pixels an accessible unit is: the toolkit may report either.
    def pixel_ratio(w):
        found = xdotool("search", "--onlyvisible", "--name", "^'Scrivelander'")
        for wid in found.split():
            shell = xdotool("getwindowgeometry", "--shell", wid)
            width = next((int(line[6:]) for line in shell.splitlines()
                          if line.startswith("WIDTH=")), 0)
            if width:
                return max(1, round(width / max(1, extents(w).width)))
        return 1

    ratio = [1]

    def click(node):
        e = extents(node)
        r = ratio[0]
        xdotool("mousemove", str((e.x + e.width // 2) * r), str((e.y + e.height // 2) * r),
                "click", "1")
        time.sleep(0.3)

    def inspect(w, name):
        box = extents(w)
        outside = []
        for role, nm, n in descendants(w):
            e = extents(n)
            if e.width <= 0 or e.height <= 0:
                continue
            if e.x < box.x - 1 or e.y < box.y - 1 or e.x + e.width > box.x + box.width + 1 or \
                    e.y + e.height > box.y + box.height + 1:
                outside.append("%s %r at %d,%d %dx%d" % (role, nm, e.x, e.y, e.width, e.height))
        check(not outside, "at twice the scale every control of the %s lies inside it "
              "(%d,%d %dx%d; outside: %s)" % (name, box.x, box.y, box.width, box.height,
                                              outside))
        if shots and shutil.which("import"):
            r = ratio[0]
            shot = os.path.join(shots, "scale-2-%s.png" % name.replace(" ", "-"))
            subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (
                box.width * r, box.height * r, box.x * r, box.y * r), shot], env=xenv,
                check=False)
            print("screenshot " + shot)

    def opened(caption, seconds=10.0):
        w = wait_for(lambda: window(caption), seconds)
        check(w is not None, "%r opens at twice the scale" % caption)
        return w

    def closed(caption, seconds=10.0):
        return check(wait_for(lambda: window(caption) is None, seconds), "%r closes" % caption)

    def button(w, name):
        return next((n for role, nm, n in descendants(w)
                     if role == "push button" and nm == name), None)

    # Checks the window `caption` that the last action opens, then closes it with its button
    # `answer` (with Escape when there is none).
    def visit(caption, name, answer, role="dialog", holds=()):
        w = opened(caption)
        if w is None:
            return
        inspect(w, name)
        read_window(pyatspi, w, name, role, True, holds)
        if answer:
            click(button(w, answer))
        else:
            xdotool("key", "Escape")
        closed(caption, 20)

    # Presses `menu_keys` and waits until the menu they open shows `item`; the item, None when
    # it does not show.
    def menu_shows(menu_keys, item):
        xdotool("key", menu_keys)
        a = application()
        found = wait_for(lambda: next((n for role, nm, n in descendants(a)
                                       if role == "menu item" and nm == item), None), 5)
        check(found is not None, "%s shows %r" % (menu_keys, item))
        return found

    def menu_item(menu_keys, item):
        found = menu_shows(menu_keys, item)
        if found is not None:
            click(found)

    try:
        if not wait_for(application, 30):
            skip("the program did not appear on the accessibility bus")
        splash = wait_for(lambda: next((w for w in windows() if not is_main(w)), None), 15)
        main_window = wait_for(lambda: next((w for w in windows() if is_main(w)), None), 15)
        if not check(main_window is not None, "the main window shows at twice the scale"):
            return
        ratio[0] = pixel_ratio(main_window)
        if check(splash is not None, "the splash shows at twice the scale"):
            inspect(splash, "splash")
            read_window(pyatspi, splash, "splash", "frame", True)
            check(splash.name == "Scrivelander", "the splash is named %r" % splash.name)
            click(splash)
        check(wait_for(lambda: len(windows()) == 1, 8), "a click closes the splash")
        inspect(main_window, "main window")

        entries = next((n for role, nm, n in descendants(main_window) if role == "list"), None)
        click(entries)
        xdotool("key", "ctrl+f")
        visit("Find Matching Book Entries", "find dialog", None)
        click(button(main_window, "Teacher Only"))
        visit("Teacher's Comments", "teacher's window", "OK")
        menu_item("alt+h", "About Scrivelander ...")
        visit("About Scrivelander", "about box", "OK", holds=[("image", "Rozev Software")])
        menu_item("alt+r", "Print by Student")
        visit("Generating Report", "progress window", "Cancel",
              holds=[("progress bar", "Report progress")])

        menu_item("alt+r", "Print by Student")
        w = opened("Report Preview", 120)
        if w is not None:
            inspect(w, "preview")
            read_window(pyatspi, w, "preview", "frame", True, [("filler", "Report page")])
            for keys, item, caption, name, answer in [
                    ("j", "Jump to a page", "Jump to a Report Page", "jump dialog", "Cancel"),
                    ("c", "Change Display", "Change the Report Display", "display dialog",
                     "OK")]:
                menu_shows("alt+v", item)
                xdotool("key", keys)
                visit(caption, name, answer, holds=[("spin button", "Across"),
                                                    ("spin button", "Down")]
                      if keys == "c" else [("spin button", "Page")])
            menu_shows("alt+f", "Exit")
            xdotool("key", "x")
            closed("Report Preview", 20)

        xdotool("key", "ctrl+q")
        try:
            app.wait(timeout=20)
        except subprocess.TimeoutExpired:
            check(False, "ctrl+q ends the program at twice the scale")
    finally:
        run.end()


def main():
    if len(sys.argv) < 4:
        print(__doc__)
        return 2
    if os.environ.get("SCRIVELANDER_SESSION_INNER") != "1":
        for tool in ("Xvfb", "xdotool", "dbus-run-session"):
            if not shutil.which(tool):
                skip(tool + " is not installed")
        env = dict(os.environ, SCRIVELANDER_SESSION_INNER="1")
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        r = subprocess.run(["dbus-run-session", "--", sys.executable, *sys.argv], env=env)
        return r.returncode
    shots = sys.argv[4] if len(sys.argv) > 4 else None
    inner(sys.argv[1], sys.argv[2], shots)
    tour_at_twice_the_scale(sys.argv[1], sys.argv[3], shots)
    if shots and len(sys.argv) > 5 and shutil.which("import"):
        screenshot(sys.argv[5], sys.argv[2], os.path.join(shots, "dark.png"))
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
