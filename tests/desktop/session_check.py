#!/usr/bin/env python3
"""The program on a real X display, as keyboard and screen-reader users meet it.

Usage: session_check.py PROGRAM CLASSFILE [SHOTS_DIR DARK_PROGRAM]

Starts a private X server and a private session bus with its accessibility bus, runs PROGRAM on
CLASSFILE, then checks through the accessibility tree that every control has a name and that the
menu letters and shortcuts do their commands, pressing the keys with xdotool. With SHOTS_DIR it
also leaves screenshots of the main window there: as it starts, under DARK_PROGRAM (the program
under a dark palette) and at twice the scale. Exits 77 when the display or the
accessibility bus cannot be had, so the suite reports the check as skipped.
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


def inner(program, class_file, shots):
    try:
        import pyatspi
    except ImportError:
        skip("pyatspi is not installed (python3-pyatspi)")

    server, display = start_display()
    home = tempfile.mkdtemp(prefix="scrivelander-session-")
    runtime = os.path.join(home, "run")
    os.makedirs(runtime, mode=0o700)
    env = dict(os.environ, DISPLAY=display, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "cfg"),
               XDG_RUNTIME_DIR=runtime, QT_QPA_PLATFORM="xcb",
               QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    xenv = dict(os.environ, DISPLAY=display)
    app = subprocess.Popen([program, class_file], env=env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)

    def xdotool(*args):
        subprocess.run(["xdotool", *args], env=xenv, check=False)

    try:
        def application():
            desktop = pyatspi.Registry.getDesktop(0)
            for a in desktop:
                if a is not None and a.name == "Scrivelander":
                    return a
            return None

        if not wait_for(application, 15):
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
        time.sleep(0.5)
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

        for letter in "ABCDEFGHIJKLMNOPQRSTUVWXYZ":
            check(named(letter, ("check box", "radio button", "toggle button", "push button"))
                  is not None, "letter button %s is named %r" % (letter, letter))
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

        if shots:
            subprocess.run(["import", "-window", "root", "-crop", "1400x1000+0+0",
                            os.path.join(shots, "main-window.png")], env=xenv, check=False)

        # Menu letters, from the field whose prompt used to take Alt+F.
        click(named("First", ("text",)))
        for keys, menu, item in [("alt+f", "File", "New File..."), ("alt+s", "Student", "Copy")]:
            xdotool("key", keys)
            check(wait_for(lambda: showing("menu item", item), 3) is not None,
                  "%s opens the %s menu" % (keys, menu))
            xdotool("key", "Escape")
            xdotool("key", "Escape")
            wait_for(lambda: showing("menu item", item) is None, 3)

        # Shortcuts that open a window, from the list; Escape closes each again.
        for keys, caption in [("ctrl+f", "Find Matching Book Entries"),
                              ("ctrl+o", "Open a Different File"),
                              ("F1", "Scrivelander Help")]:
            click(named("Entries", ("list",)))
            xdotool("key", keys)
            opened = wait_for(lambda: any(nm == caption and s.contains(pyatspi.STATE_SHOWING)
                                          for r, nm, s, n in nodes(application())), 5)
            check(opened, "%s opens %r" % (keys, caption))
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
            app.wait(timeout=10)
            check(True, "ctrl+q ends the program")
        except subprocess.TimeoutExpired:
            check(False, "ctrl+q ends the program")
    finally:
        if app.poll() is None:
            app.kill()
            app.wait()
        server.kill()
        server.wait()
        shutil.rmtree(home, ignore_errors=True)


def screenshot(program, class_file, shot, extra_env):
    """Starts `program` on its own display, lets the splash go and photographs the screen."""
    server, display = start_display()
    home = tempfile.mkdtemp(prefix="scrivelander-shot-")
    runtime = os.path.join(home, "run")
    os.makedirs(runtime, mode=0o700)
    env = dict(os.environ, DISPLAY=display, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "cfg"),
               XDG_RUNTIME_DIR=runtime, QT_QPA_PLATFORM="xcb", **extra_env)
    xenv = dict(os.environ, DISPLAY=display)
    app = subprocess.Popen([program, class_file], env=env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
    try:
        time.sleep(2)
        subprocess.run(["xdotool", "mousemove", "1200", "800", "click", "1"], env=xenv)
        time.sleep(1.5)
        subprocess.run(["import", "-window", "root", "-crop", "1800x1300+0+0", shot], env=xenv)
        print("screenshot " + shot)
    finally:
        app.kill()
        app.wait()
        server.kill()
        server.wait()
        shutil.rmtree(home, ignore_errors=True)


def main():
    if len(sys.argv) < 3:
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
    shots = sys.argv[3] if len(sys.argv) > 3 else None
    inner(sys.argv[1], sys.argv[2], shots)
    if shots and len(sys.argv) > 4 and shutil.which("import"):
        screenshot(sys.argv[4], sys.argv[2], os.path.join(shots, "dark.png"), {})
        screenshot(sys.argv[1], sys.argv[2], os.path.join(shots, "scale-2.png"),
                   {"QT_SCALE_FACTOR": "2"})
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
