#!/usr/bin/env python3
"""Floating objects drawn by WebKitGTK in the real tavro-calculate window under Xvfb.

The page script e2e_objects.js loads a picture cropped to its red left half, the same red and
blue picture turned 90° and a shape with a red-to-blue gradient, and reports where the cell
canvas lies. The window's screenshot must show only red where the crop keeps it and nothing
where it cuts, the turned picture red above its centre and blue below, and the gradient red at
its left end and blue at its right.

Exit codes: 0 pass, 1 fail, 77 skipped (Xvfb, xdotool or ImageMagick missing).
"""
import argparse
import os
import sys
import time

from e2e_window import Failure, page_geometry, run_under_xvfb

COL_WIDTH = 96
ROW_HEIGHT = 22


def pixel(session, shot, x, y):
    text = session.x("convert", shot, "-crop", f"1x1+{int(round(x))}+{int(round(y))}", "+repage", "-format", "%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]", "info:")
    if text is None:
        raise Failure(f"could not read the pixel at {x}, {y}")
    return tuple(int(v) for v in text.split())


def near(colour, wanted, tolerance=40):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, wanted))


def run(options, session):
    started = time.monotonic()
    window = session.launch(options.script)

    left, top, ratio, origin_x, origin_y = page_geometry(session, window, "e2e:objects")
    time.sleep(1.0)  # let the latest frame reach the screen
    shot = os.path.join(os.path.dirname(session.log_path), "objects.png")
    if session.x("import", "-window", window, shot) is None:
        raise Failure("could not take a screenshot")
    if options.screenshot:
        session.x("cp", shot, options.screenshot)

    def at(col, row, dx, dy):
        """The screen point dx, dy page pixels from the top-left of cell (row, col)."""
        return (origin_x + (left + col * COL_WIDTH + dx) * ratio, origin_y + (top + row * ROW_HEIGHT + dy) * ratio)

    red, blue, white = (220, 30, 30), (30, 30, 220), (255, 255, 255)
    checks = [
        ("the crop keeps the red half", at(1, 2, 50, 50), red),
        ("the cropped half is not drawn", at(1, 2, 150, 50), white),
        # Turned 90° about its centre (E3 + 100, 50): the left half now lies above the centre.
        ("the turned picture's left half is above its centre", at(4, 2, 100, 50 - 60), red),
        ("the turned picture's right half is below its centre", at(4, 2, 100, 50 + 60), blue),
        ("the unturned place beside the turned picture is empty", at(4, 2, 15, 50), white),
        ("the gradient starts red", at(1, 12, 6, 30), (250, 5, 5)),
        ("the gradient ends blue", at(1, 12, 194, 30), (5, 5, 250)),
    ]
    for name, (x, y), wanted in checks:
        colour = pixel(session, shot, x, y)
        if not near(colour, wanted):
            raise Failure(f"{name}: {colour} at {int(x)}, {int(y)}, wanted about {wanted}")
    print(f"{len(checks)} points of the crop, the turn and the gradient as drawn by WebKitGTK; "
          f"{time.monotonic() - started:.1f} s")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--app", required=True)
    parser.add_argument("--script", required=True)
    parser.add_argument("--screenshot", help="save the window's screenshot here")
    options = parser.parse_args()
    return run_under_xvfb(options, run, tools=("Xvfb", "xdotool", "import", "convert"))


if __name__ == "__main__":
    sys.exit(main())
