#!/usr/bin/env python3
"""Copy and paste in the real tavro-calculate window under Xvfb.

The real keyboard (xdotool) types 5 and =A1*2 into A1:A2, selects them, presses Ctrl+C, moves to
C1 and presses Ctrl+V. WebKitGTK must deliver the copy and paste events to the grid with the
office envelope, so that C2 receives the shifted formula =C1*2 (a paste of the plain text would
give the number 10). The page script e2e_clipboard.js reports C1 and C2 through the title.

Exit codes: 0 pass, 1 fail, 77 skipped (Xvfb or xdotool missing).
"""
import argparse
import json
import sys
import time

from e2e_window import Failure, run_under_xvfb


def run(options, session):
    started = time.monotonic()
    window = session.launch(options.script)
    session.wait_title(window, "e2e:clipboard ready")
    session.x("xdotool", "windowfocus", "--sync", window)
    time.sleep(0.3)
    keys = [("type", "5"), ("key", "Return"), ("type", "=A1*2"), ("key", "Return"),
            ("key", "ctrl+Home"), ("key", "shift+Down"), ("key", "ctrl+c"),
            ("key", "Right"), ("key", "Right"), ("key", "ctrl+v")]
    for kind, what in keys:
        command = ["xdotool", kind, "--delay", "60", what] if kind == "type" else ["xdotool", "key", what]
        if session.x(*command) is None:
            raise Failure("xdotool could not type")
        time.sleep(0.15)

    def pasted():
        title = session.title(window)
        if title.startswith("e2e:fail"):
            raise Failure(f"the page reported: {title}")
        return title if title.startswith("e2e:clipboard {") or title.startswith("e2e:clipboard null") else None

    parts = session.wait("the paste", pasted).split(" ")[1:]
    c1, c2 = (json.loads(part) for part in parts[:2])
    if c1 != {"v": 5}:
        raise Failure(f"C1 holds {c1}")
    if c2 != {"f": "=C1*2"}:
        raise Failure(f"C2 holds {c2}: the paste did not carry the copied formula")

    # The Paste button reads the clipboard through the async API with the click's activation.
    for key in ("ctrl+Home", "Right", "Right", "Right", "Right"):
        session.x("xdotool", "key", key)
        time.sleep(0.1)

    def placed():
        title = session.title(window)
        if title.startswith("e2e:fail"):
            raise Failure(f"the page reported: {title}")
        return title if title.startswith("e2e:clipboard-at ") else None

    bx, by, inner_w, inner_h, ratio = (float(v) for v in session.wait("the button", placed).split()[1:6])
    geometry = dict(line.split("=", 1) for line in
                    (session.x("xdotool", "getwindowgeometry", "--shell", window) or "").splitlines() if "=" in line)
    width, height = int(geometry.get("WIDTH", 0)), int(geometry.get("HEIGHT", 0))
    origin_x, origin_y = width - inner_w * ratio, height - inner_h * ratio
    session.x("xdotool", "mousemove", "--window", window, str(int(origin_x + bx * ratio)), str(int(origin_y + by * ratio)))
    session.x("xdotool", "click", "1")

    def by_button():
        title = session.title(window)
        if title.startswith("e2e:fail"):
            raise Failure(f"the page reported: {title}")
        return title if title.startswith("e2e:clipboard-button ") else None

    e2 = json.loads(session.wait("the Paste button", by_button).split(" ", 1)[1])
    if e2 != {"f": "=E1*2"}:
        raise Failure(f"E2 holds {e2} after the Paste button")
    print(f"copied and pasted with the formula shifted, by keys and by the Paste button; "
          f"{time.monotonic() - started:.1f} s")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--app", required=True)
    parser.add_argument("--script", required=True)
    options = parser.parse_args()
    return run_under_xvfb(options, run, tools=("Xvfb", "xdotool"))


if __name__ == "__main__":
    sys.exit(main())
