#!/usr/bin/env python3
"""End-to-end check of the real tavro-calculate window under Xvfb.

The program runs with TAVRO_TEST_INJECT naming e2e_window.js, which checks the page
(load, command round trip, policy, preferences) and reports through the window title. This script
then asks the window to close twice as a window manager would; the page holds the
first close, answers the second with finish_close, and the process must end with 0.

Exit codes: 0 pass, 1 fail, 77 skipped (Xvfb or xdotool missing).
"""
import argparse
import os
import json
import shutil
import stat
import subprocess
import sys
import tempfile
import time

DEADLINE_SECONDS = 90


class Failure(Exception):
    pass


def start_xvfb():
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
        pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        number = pipe.readline().strip()
    if not number:
        xvfb.kill()
        raise Failure("Xvfb did not start")
    return xvfb, f":{number}"


class Session:
    def __init__(self, app, display, scratch, deadline):
        self.display = display
        self.deadline = deadline
        self.log_path = os.path.join(scratch, "app.log")
        # Per-user files go to a fresh folder, so the run starts without settings.
        self.data_home = os.path.join(scratch, "data")
        self.env = dict(os.environ, DISPLAY=display, GSETTINGS_BACKEND="memory", NO_AT_BRIDGE="1",
                        XDG_DATA_HOME=self.data_home)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.app = app
        self.process = None

    def x(self, *command):
        done = subprocess.run(command, env=self.env, capture_output=True, text=True, timeout=20)
        return done.stdout.strip() if done.returncode == 0 else None

    def wait(self, what, check, interval=0.2):
        while time.monotonic() < self.deadline:
            if self.process.poll() is not None and what != "exit":
                raise Failure(f"tavro-calculate ended with {self.process.returncode} "
                              f"while waiting for {what}")
            value = check()
            if value:
                return value
            time.sleep(interval)
        raise Failure(f"timed out waiting for {what}")

    def title(self, window):
        return self.x("xdotool", "getwindowname", window) or ""

    def wait_title(self, window, wanted):
        def check():
            title = self.title(window)
            if title.startswith("e2e:fail"):
                raise Failure(f"the page reported: {title}")
            return title == wanted
        self.wait(f"title {wanted!r}", check)

    def log(self):
        with open(self.log_path, errors="replace") as f:
            return f.read()

    def launch(self, script):
        """Starts the program with `script` injected; returns its window once a title shows."""
        env = dict(self.env, TAVRO_TEST_INJECT=script)
        with open(self.log_path, "wb") as log:
            self.process = subprocess.Popen([self.app], env=env, stdout=log,
                                            stderr=subprocess.STDOUT)

        def find_window():
            found = self.x("xdotool", "search", "--onlyvisible", "--name", "^e2e:")
            return found.split()[0] if found else None

        return self.wait("the window", find_window)


def run(options, session):
    started = time.monotonic()
    window = session.launch(options.script)
    session.wait_title(window, "e2e:ready")
    print(f"page checks passed {time.monotonic() - started:.1f} s after start")

    geometry = session.x("xdotool", "getwindowgeometry", window) or ""
    if "1440x900" not in geometry:
        raise Failure(f"window geometry: {geometry}")
    hints = session.x("xprop", "-id", window, "WM_NORMAL_HINTS") or ""
    if "minimum size: 750 by 560" not in hints:
        raise Failure(f"size hints: {hints}")
    if options.screenshot:
        time.sleep(3.0)  # let the first frame reach the screen
        session.x("import", "-window", "root", options.screenshot)
        print(f"screenshot: {options.screenshot}")

    # The first close request is held back and reaches the page as tavro-dirty-close.
    if session.x(options.request_close, window) is None:
        raise Failure("could not send the close request")
    session.wait_title(window, "e2e:held-1")
    time.sleep(0.5)
    if session.process.poll() is not None:
        raise Failure("the window closed although the workbook was dirty")

    # The second one is answered by the page with finish_close, which ends the process.
    if session.x(options.request_close, window) is None:
        raise Failure("could not send the second close request")
    session.wait("exit", lambda: session.process.poll() is not None)
    if session.process.returncode != 0:
        raise Failure(f"tavro-calculate exited with {session.process.returncode}")
    log = session.log()
    for marker in ("e2e-event tavro-dirty-close 1 detail=null",
                   "e2e-event tavro-dirty-close 2 detail=null", "e2e-step finish_close"):
        if marker not in log:
            raise Failure(f"the page did not log {marker!r}")
    check_settings_file(session.data_home)
    print(f"passed in {time.monotonic() - started:.1f} s")


def check_settings_file(data_home):
    folder = os.path.join(data_home, "org.tavro.calculate")
    path = os.path.join(folder, "settings.json")
    if not os.path.isfile(path):
        raise Failure(f"no settings file at {path}")
    for item, wanted in ((folder, 0o700), (path, 0o600)):
        mode = stat.S_IMODE(os.stat(item).st_mode)
        if mode != wanted:
            raise Failure(f"{item} has mode {mode:o}, not {wanted:o}")
    with open(path) as f:
        text = f.read()
    wanted = {"ui": {"language": "hr", "scale": 125}, "user": {"name": "Ana Horvat"}}
    if json.loads(text) != wanted or text != json.dumps(wanted, indent=2):
        raise Failure(f"settings file: {text!r}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--app", required=True)
    parser.add_argument("--request-close", required=True)
    parser.add_argument("--script", required=True)
    parser.add_argument("--screenshot", help="save a screenshot of the screen here")
    options = parser.parse_args()
    return run_under_xvfb(options, run, tools=("Xvfb", "xdotool", "xprop"))


def page_geometry(session, window, prefix):
    """Waits for the page script's report "<prefix> left top width height ratio" in the window
    title; returns the cell canvas's left and top in page pixels, the pixel ratio, and where the
    web view's top-left lies in the window (it fills the window below anything above it)."""
    def placed():
        title = session.title(window)
        if title.startswith("e2e:fail"):
            raise Failure(f"the page reported: {title}")
        return title if title.startswith(prefix + " ") else None

    left, top, inner_w, inner_h, ratio = (float(v) for v in session.wait(prefix, placed).split()[1:])
    geometry = dict(line.split("=", 1) for line in
                    (session.x("xdotool", "getwindowgeometry", "--shell", window) or "").splitlines() if "=" in line)
    width, height = int(geometry.get("WIDTH", 0)), int(geometry.get("HEIGHT", 0))
    return left, top, ratio, width - inner_w * ratio, height - inner_h * ratio


def run_under_xvfb(options, body, tools, deadline_seconds=DEADLINE_SECONDS):
    """Runs body(options, session) against a fresh Xvfb and scratch folder; 0 pass, 1 fail, 77 skip."""
    for tool in tools:
        if shutil.which(tool) is None:
            print(f"skipped: {tool} is not installed")
            return 77
    deadline = time.monotonic() + deadline_seconds
    xvfb, display = start_xvfb()
    with tempfile.TemporaryDirectory(prefix="tavro-e2e-") as scratch:
        session = Session(options.app, display, scratch, deadline)
        try:
            body(options, session)
            return 0
        except Failure as failure:
            print(f"FAILED: {failure}")
            if os.path.exists(session.log_path):
                print("--- tavro-calculate output ---")
                print(session.log()[-6000:])
            return 1
        finally:
            if session.process is not None and session.process.poll() is None:
                session.process.kill()
                session.process.wait()
            xvfb.terminate()
            xvfb.wait()

if __name__ == "__main__":
    sys.exit(main())
