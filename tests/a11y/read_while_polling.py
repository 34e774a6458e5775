#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The window answers the accessibility bus while it polls.

Starts the real program on its built-in simulated meter (metermonitor --demo) in a D-Bus
session of its own, accepts the 通讯设置 dialog and presses 运行 through the accessibility API
itself, then reads the A-phase voltage box and the strip's poll count over AT-SPI again and
again while the window polls. At 9600 baud a tick keeps the line busy for all but a few
milliseconds of its 600, so a window whose thread waited on the wire could answer at most a
read or two per tick, between ticks; this one must answer several within each tick.

  read_while_polling.py PROGRAM

Exits 77 (skipped) when python3-pyatspi or dbus-run-session is missing.
"""

import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

SKIP = 77
SESSION_MARK = "MM_A11Y_SESSION"
# Generous, for a loaded machine: finding the program, its dialogs and the first ticks.
FIND_TIMEOUT_S = 60
# The ticks over which the reads are counted, and the fewest reads the window must answer
# within each (its median over those ticks).
TICKS = 8
MIN_READS_PER_TICK = 4
READ_TRIES = 5

VOLTAGE = re.compile(r"^-?\d+(\.\d+)?\s*[kKmM]?V$")
POLLS = re.compile(r"(\d+)")


def skip(why):
    print(f"SKIP: {why}")
    sys.exit(SKIP)


def fail(why):
    print(f"FAIL: {why}")
    sys.exit(1)


def within_session(program):
    """Runs this script again inside a D-Bus session of its own, with an accessibility bus."""
    try:
        import pyatspi  # noqa: F401
    except ImportError:
        skip("python3-pyatspi is missing (scripts/setup.sh installs it)")
    if shutil.which("dbus-run-session") is None:
        skip("dbus-run-session is missing (scripts/setup.sh installs dbus-daemon)")
    env = dict(os.environ, **{SESSION_MARK: "1"})
    # The session's bus and the accessibility bus it starts end with it.
    done = subprocess.run(["dbus-run-session", "--", sys.executable, __file__, program],
                          env=env, timeout=240)
    sys.exit(done.returncode)


def wait_for(what, find, timeout=FIND_TIMEOUT_S):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            found = find()
        except Exception:  # the bus may refuse while the program is still starting
            found = None
        if found is not None:
            return found
        time.sleep(0.1)
    fail(f"{what}: not found within {timeout} s")


def descendants(accessible):
    stack = [accessible]
    while stack:
        node = stack.pop()
        yield node
        for i in range(node.childCount - 1, -1, -1):
            child = node.getChildAtIndex(i)
            if child is not None:
                stack.append(child)


def find(root, role, name=None, name_starts=None):
    for node in descendants(root):
        if node.getRoleName() != role:
            continue
        if name is not None and node.name != name:
            continue
        if name_starts is not None and not node.name.startswith(name_starts):
            continue
        return node
    return None


def press(button):
    action = button.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in ("Press", "press", "click"):
            return action.doAction(i)
    return action.doAction(0)


def a_phase_voltage(window):
    """The box below "A相/CA线" in the row "相 电 压": the second text after the row's label."""
    nodes = list(descendants(window))
    for i, node in enumerate(nodes):
        if node.getRoleName() == "label" and node.name.replace(" ", "") == "相电压":
            texts = [n for n in nodes[i + 1:i + 6] if n.getRoleName() == "text"]
            if len(texts) >= 2:
                return texts[1]
    return None


def on_bus(ask):
    """What `ask` gets from the program, asked again if the bus hiccups."""
    for attempt in range(READ_TRIES):
        try:
            return ask()
        except Exception:
            if attempt + 1 == READ_TRIES:
                raise
            time.sleep(0.05)


def read_text(accessible):
    # Text is never cached: each read is answered by the program.
    return on_bus(lambda: accessible.queryText().getText(0, -1))


def poll_count(label):
    # Nor is the name, with the cache off for the application.
    match = POLLS.search(on_bus(lambda: label.name))
    return int(match.group(1)) if match else None


def run(program):
    import pyatspi

    # The accessibility bus first, so that the program finds it when it starts.
    pyatspi.Registry.getDesktop(0)
    config = tempfile.mkdtemp(prefix="mm-a11y-")
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb",
               XDG_CONFIG_HOME=config, LANGUAGE="zh_CN")
    proc = subprocess.Popen([program, "--demo", "--lang", "zh"], env=env)
    try:
        return check(pyatspi, proc)
    finally:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
        shutil.rmtree(config, ignore_errors=True)


def check(pyatspi, proc):
    def application():
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.get_process_id() == proc.pid:
                return app
        return None

    app = wait_for("the program on the accessibility bus", application)
    app.setCacheMask(pyatspi.cache.NONE)
    ok = wait_for("通讯设置's 确    定", lambda: find(app, "push button", "确    定"))
    press(ok)
    run_button = wait_for("the main window's 运行", lambda: find(app, "push button", "运行"))
    window = run_button.parent
    volt = wait_for("the A-phase voltage box", lambda: a_phase_voltage(window))
    polls = wait_for("the strip's poll count", lambda: find(window, "label", name_starts="轮询次数"))
    press(run_button)
    wait_for("two polls", lambda: True if (poll_count(polls) or 0) >= 2 else None)
    if proc.poll() is not None:
        fail(f"the program ended ({proc.returncode})")

    # Reads until TICKS whole ticks have passed: each poll count seen, and what was read while
    # it stood.
    reads = {}
    round_trips = []
    bad = []
    first = poll_count(polls)
    deadline = time.monotonic() + FIND_TIMEOUT_S
    while time.monotonic() < deadline:
        start = time.monotonic()
        text = read_text(volt)
        count = poll_count(polls)
        round_trips.append(time.monotonic() - start)
        if count is None or count < first:
            bad.append(f"poll count {polls.name!r}")
            continue
        if not VOLTAGE.match(text.strip()):
            bad.append(f"voltage box {text!r}")
        reads[count] = reads.get(count, 0) + 1
        if count >= first + TICKS + 1:
            break
    # Whole ticks only: not the one the reads began in, nor the one they ended in.
    whole = [reads.get(c, 0) for c in range(first + 1, first + TICKS + 1)]
    print(f"reads answered per tick: {whole}; round trip median "
          f"{1000 * statistics.median(round_trips):.1f} ms, worst "
          f"{1000 * max(round_trips):.1f} ms; last voltage {text!r}")
    if bad:
        fail(f"{len(bad)} reads gave no value, e.g. {bad[0]}")
    if len(reads) < 2 or max(reads) < first + TICKS + 1:
        fail(f"the poll count went only from {first} to {max(reads)} within {FIND_TIMEOUT_S} s")
    if statistics.median(whole) < MIN_READS_PER_TICK:
        fail(f"the window answered a median of {statistics.median(whole)} reads per tick "
             f"(at least {MIN_READS_PER_TICK} expected): it does not answer during a tick")
    print("PASS: the window answers the accessibility bus while it polls")
    return 0


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    program = os.path.abspath(sys.argv[1])
    if os.environ.get(SESSION_MARK) != "1":
        within_session(program)
    return run(program)


if __name__ == "__main__":
    sys.exit(main())
