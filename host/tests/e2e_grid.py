#!/usr/bin/env python3
"""Smoke test of the grid in the real tavro-calculate window under Xvfb.

The real keyboard (xdotool) types a number and two formulas into A1:A3; the screenshot of the
window must then show the formula =6*7 painted exactly like the typed 42, and =6*8 painted
differently. The page script e2e_grid.js only reports where the cell canvas lies.

Exit codes: 0 pass, 1 fail, 77 skipped (Xvfb, xdotool or ImageMagick missing).
"""
import argparse
import os
import sys
import time

from e2e_window import Failure, run_under_xvfb

DIRTY = "Book1 * — Tavro Calculate"
COL_WIDTH = 96
ROW_HEIGHT = 22


def crop(session, shot, name, box):
    x, y, w, h = (int(round(v)) for v in box)
    out = os.path.join(os.path.dirname(shot), name)
    if session.x("convert", shot, "-crop", f"{w}x{h}+{x}+{y}", "+repage", out) is None:
        raise Failure(f"could not crop {name}")
    return out


def differing_pixels(session, a, b):
    # compare prints the count on standard error and exits 1 when the pictures differ.
    import subprocess
    done = subprocess.run(["compare", "-metric", "AE", a, b, "null:"], env=session.env,
                          capture_output=True, text=True, timeout=20)
    try:
        return int(float(done.stderr.split()[0]))
    except (IndexError, ValueError):
        raise Failure(f"compare failed: {done.stderr.strip()}")


def colours(session, picture):
    return int(session.x("identify", "-format", "%k", picture) or 0)


def run(options, session):
    started = time.monotonic()
    window = session.launch(options.script)

    def placed():
        title = session.title(window)
        if title.startswith("e2e:fail"):
            raise Failure(f"the page reported: {title}")
        return title if title.startswith("e2e:grid ") else None

    left, top, inner_w, inner_h, ratio = (float(v) for v in session.wait("the grid", placed).split()[1:])
    geometry = dict(line.split("=", 1) for line in
                    (session.x("xdotool", "getwindowgeometry", "--shell", window) or "").splitlines() if "=" in line)
    width, height = int(geometry.get("WIDTH", 0)), int(geometry.get("HEIGHT", 0))
    # The web view fills the window below anything the window puts above it.
    origin_x, origin_y = width - inner_w * ratio, height - inner_h * ratio

    session.x("xdotool", "windowfocus", "--sync", window)
    time.sleep(0.3)
    for text in ("42", "=6*7", "=6*8"):
        if session.x("xdotool", "type", "--delay", "60", text) is None or session.x("xdotool", "key", "Return") is None:
            raise Failure("xdotool could not type")
    shot = os.path.join(os.path.dirname(session.log_path), "grid.png")
    try:
        session.wait_title(window, DIRTY)
    except Failure:
        if options.screenshot:
            session.x("import", "-window", window, options.screenshot)
        raise
    time.sleep(1.5)  # let the latest frame reach the screen
    if session.x("import", "-window", window, shot) is None:
        raise Failure("could not take a screenshot")
    if options.screenshot:
        session.x("cp", shot, options.screenshot)

    def cell(row):
        # Inset by 3 px so that grid lines and outlines stay out of the comparison.
        x = origin_x + (left + 3) * ratio
        y = origin_y + (top + row * ROW_HEIGHT + 3) * ratio
        return (x, y, (COL_WIDTH - 6) * ratio, (ROW_HEIGHT - 6) * ratio)

    typed, formula, other = (crop(session, shot, f"a{row + 1}.png", cell(row)) for row in range(3))
    if colours(session, typed) < 3:
        raise Failure("nothing is painted in A1")
    same = differing_pixels(session, typed, formula)
    if same > 4:
        raise Failure(f"=6*7 is not painted as 42 ({same} pixels differ)")
    apart = differing_pixels(session, typed, other)
    if apart < 10:
        raise Failure(f"=6*8 looks like 42 ({apart} pixels differ): the comparison cannot tell them apart")
    print(f"painted =6*7 matches 42 ({same} pixels differ), =6*8 differs ({apart} pixels); "
          f"{time.monotonic() - started:.1f} s")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--app", required=True)
    parser.add_argument("--script", required=True)
    parser.add_argument("--screenshot", help="save the window's screenshot here")
    options = parser.parse_args()
    return run_under_xvfb(options, run, tools=("Xvfb", "xdotool", "import", "convert", "compare", "identify"))


if __name__ == "__main__":
    sys.exit(main())
