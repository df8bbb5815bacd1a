#!/usr/bin/env python3
"""The activity author in the real tavro-calculate window under Xvfb.

The page script e2e_author.js opens the author, captures a cell, stores a sound in the media
library, adds a step, exports the portable definition and saves the draft; it reports the
outcome in the window title.

Exit codes: 0 pass, 1 fail, 77 skipped (Xvfb or xdotool missing).
"""
import argparse
import sys
import time

from e2e_window import Failure, run_under_xvfb


def run(options, session):
    started = time.monotonic()
    window = session.launch(options.script)

    def finished():
        title = session.title(window)
        if title.startswith("e2e:fail"):
            raise Failure(f"the page reported: {title}")
        return title if title.startswith("e2e:author ok") else None

    title = session.wait("the author", finished)
    if options.screenshot:
        time.sleep(1.5)  # let the latest frame reach the screen
        session.x("import", "-window", window, options.screenshot)
    print(f"{title} in {time.monotonic() - started:.1f} s")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--app", required=True)
    parser.add_argument("--script", required=True)
    parser.add_argument("--screenshot", help="save the window's screenshot here")
    options = parser.parse_args()
    return run_under_xvfb(options, run, tools=("Xvfb", "xdotool"))


if __name__ == "__main__":
    sys.exit(main())
