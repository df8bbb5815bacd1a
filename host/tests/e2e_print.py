#!/usr/bin/env python3
"""Printing in the real tavro-calculate window under Xvfb.

The real keyboard presses Ctrl+P: the print preview opens with the sheet's two pages; its
Print button hands the print document to the window's own print operation, whose print dialog
must then appear (and is closed with Escape).

Exit codes: 0 pass, 1 fail, 77 skipped (Xvfb or xdotool missing).
"""
import argparse
import sys
import time

from e2e_window import Failure, run_under_xvfb


def run(options, session):
    started = time.monotonic()
    window = session.launch(options.script)

    def titled(prefix):
        def check():
            title = session.title(window)
            if title.startswith("e2e:fail"):
                raise Failure(f"the page reported: {title}")
            return title if title.startswith(prefix) else None
        return check

    session.wait("the sheet", titled("e2e:print ready"))
    session.x("xdotool", "windowfocus", "--sync", window)
    time.sleep(0.3)
    if session.x("xdotool", "key", "ctrl+p") is None:
        raise Failure("xdotool could not press Ctrl+P")
    preview = session.wait("the print preview", titled("e2e:preview"))
    if "2 pages" not in preview:
        raise Failure(f"the preview shows {preview!r}, not two pages")
    session.wait("the print request", titled("e2e:printing"))

    def dialog():
        found = session.x("xdotool", "search", "--onlyvisible", "--name", "^Print$")
        return found.split()[0] if found else None

    printer = session.wait("the print dialog", dialog)
    session.x("xdotool", "windowfocus", "--sync", printer)
    session.x("xdotool", "key", "Escape")
    print(f"{preview[len('e2e:preview '):]}; the print dialog opened; {time.monotonic() - started:.1f} s")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--app", required=True)
    parser.add_argument("--script", required=True)
    options = parser.parse_args()
    return run_under_xvfb(options, run, tools=("Xvfb", "xdotool"))


if __name__ == "__main__":
    sys.exit(main())
