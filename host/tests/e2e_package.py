#!/usr/bin/env python3
"""End-to-end check of workbook packages signed through the real tavro-calculate window.

The program runs under Xvfb with TAVRO_TEST_INJECT naming e2e_package.js and a private
data folder (so the signing identity is made fresh there); the page builds, saves over
and inspects a package with the host's identity and reports through the window title.

Exit codes: 0 pass, 1 fail, 77 skipped (Xvfb or xdotool missing).
"""
import argparse
import os
import stat
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_window import Failure, run_under_xvfb  # noqa: E402


def run(options, session):
    data_home = session.data_home
    started = time.monotonic()
    window = session.launch(options.script)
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
    return run_under_xvfb(parser.parse_args(), run, tools=("Xvfb", "xdotool"))

if __name__ == "__main__":
    sys.exit(main())
