#!/usr/bin/env python3
"""End-to-end check of workbook packages signed through the real tavro-calculate window.

The program runs under Xvfb with TAVRO_TEST_INJECT naming e2e_package.js and a private
data folder (so the signing identity is made fresh there); the page builds, saves over
and inspects a package with the host's identity and reports through the window title.

Exit codes: 0 pass, 1 fail, 77 skipped (Xvfb or xdotool missing).
"""
import argparse
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_window import Failure, Session, start_xvfb  # noqa: E402

DEADLINE_SECONDS = 90


def run(options, session):
    data_home = session.data_home
    env = dict(session.env, TAVRO_TEST_INJECT=options.script)
    with open(session.log_path, "wb") as log:
        session.process = subprocess.Popen([options.app], env=env, stdout=log,
                                           stderr=subprocess.STDOUT)
    started = time.monotonic()

    def find_window():
        found = session.x("xdotool", "search", "--onlyvisible", "--name", "^e2e:")
        return found.split()[0] if found else None

    window = session.wait("the window", find_window)
    session.wait_title(window, "e2e:pass")

    # The identity the host made for the package is private to the user.
    folder = os.path.join(data_home, "org.tavro.calculate")
    files = [os.path.join(root, name) for root, _, names in os.walk(folder) for name in names]
    if not files:
        raise Failure(f"no identity file under {folder}")
    if stat.S_IMODE(os.stat(folder).st_mode) & 0o077:
        raise Failure(f"{folder} is open to others")
    for path in files:
        if stat.S_IMODE(os.stat(path).st_mode) & 0o077:
            raise Failure(f"{path} is open to others")
    print(f"passed in {time.monotonic() - started:.1f} s")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--app", required=True)
    parser.add_argument("--script", required=True)
    options = parser.parse_args()

    for tool in ("Xvfb", "xdotool"):
        if shutil.which(tool) is None:
            print(f"skipped: {tool} is not installed")
            return 77

    deadline = time.monotonic() + DEADLINE_SECONDS
    xvfb, display = start_xvfb()
    with tempfile.TemporaryDirectory(prefix="tavro-e2e-package-") as scratch:
        session = Session(options.app, display, scratch, deadline)
        try:
            run(options, session)
            return 0
        except Failure as failure:
            print(f"FAILED: {failure}")
            if os.path.exists(session.log_path):
                print("--- tavro-calculate output ---")
                print(session.log()[-6000:])
            return 1
        finally:
            if session.process is not None and session.process.poll() is None:
                session.process.terminate()
                try:
                    session.process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    session.process.kill()
                    session.process.wait()
            xvfb.terminate()
            xvfb.wait()


if __name__ == "__main__":
    sys.exit(main())
