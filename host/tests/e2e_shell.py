#!/usr/bin/env python3
"""Smoke test of the editor shell in the real tavro-calculate window under Xvfb.

The page script e2e_shell.js edits a cell and undoes it; the shell reports each state to the
window title through set_workbook_dirty. The window must show the dirty title, then the clean
one, and then close at the first close request because the workbook is clean.

Exit codes: 0 pass, 1 fail, 77 skipped (Xvfb or xdotool missing).
"""
import argparse
import sys
import time

from e2e_window import Failure, run_under_xvfb

DIRTY = "Book1 * — Tavro Calculate"
CLEAN = "Book1 — Tavro Calculate"


def run(options, session):
    started = time.monotonic()
    env = dict(session.env, TAVRO_TEST_INJECT=options.script)
    import subprocess
    with open(session.log_path, "wb") as log:
        session.process = subprocess.Popen([session.app], env=env, stdout=log, stderr=subprocess.STDOUT)

    def find_window():
        found = session.x("xdotool", "search", "--onlyvisible", "--name", "Tavro Calculate|^e2e:")
        return found.split()[0] if found else None

    window = session.wait("the window", find_window)
    session.wait_title(window, DIRTY)
    session.wait_title(window, CLEAN)
    print(f"shell reported dirty and clean {time.monotonic() - started:.1f} s after start")
    if options.screenshot:
        time.sleep(3.0)  # let the latest frame reach the screen
        session.x("import", "-window", "root", options.screenshot)
        print(f"screenshot: {options.screenshot}")
    if session.x(options.request_close, window) is None:
        raise Failure("could not send the close request")
    session.wait("exit", lambda: session.process.poll() is not None)
    if session.process.returncode != 0:
        raise Failure(f"tavro-calculate exited with {session.process.returncode}")
    print(f"passed in {time.monotonic() - started:.1f} s")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--app", required=True)
    parser.add_argument("--request-close", required=True)
    parser.add_argument("--script", required=True)
    parser.add_argument("--screenshot", help="save a screenshot of the screen here")
    options = parser.parse_args()
    return run_under_xvfb(options, run, tools=("Xvfb", "xdotool"))


if __name__ == "__main__":
    sys.exit(main())
