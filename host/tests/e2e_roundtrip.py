#!/usr/bin/env python3
"""Round trip of a workbook through the real tavro-calculate window under Xvfb.

An XLSX made by tavro-calc is given on the command line. The page script e2e_roundtrip.js edits
it, saves it as .tcalc, reopens the package (its evidence must verify), and saves it as ODS and
XLSX; the host's test dialog responder (TAVRO_TEST_DIALOGS) answers the file dialogs. The
written ODS and XLSX are then read back by LibreOffice, which must show the edited values.

Exit codes: 0 pass, 1 fail, 77 skipped (Xvfb, xdotool or LibreOffice missing).
"""
import argparse
import csv
import json
import os
import subprocess
import sys
import time
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_window import Failure, run_under_xvfb  # noqa: E402

BOOK = {"title": "Marks", "sheets": [{"name": "Marks", "cells": [
    [0, 0, {"v": "Name"}], [0, 1, {"v": "Mark"}],
    [1, 0, {"v": "Ana"}], [1, 1, {"v": 4}],
    [2, 0, {"v": "Ivo"}], [2, 1, {"v": 5}],
    [3, 0, {"v": "Total"}], [3, 1, {"f": "=SUM(B2:B3)"}]]}]}
# Ivo's mark is changed to 3 in the window.
EXPECTED = [["Name", "Mark"], ["Ana", "4"], ["Ivo", "3"], ["Total", "7"]]


def read_back(soffice, path, scratch):
    out = os.path.join(scratch, "readback-" + os.path.basename(path).replace(".", "-"))
    os.makedirs(out, exist_ok=True)
    profile = "file://" + os.path.join(scratch, "lo-profile")
    done = subprocess.run([soffice, "--headless", "--norestore", f"-env:UserInstallation={profile}",
                           "--convert-to", "csv", "--outdir", out, path],
                          capture_output=True, text=True, timeout=180)
    name = os.path.splitext(os.path.basename(path))[0] + ".csv"
    target = os.path.join(out, name)
    if not os.path.exists(target):
        raise Failure(f"LibreOffice did not read {path}: {done.stdout} {done.stderr}")
    with open(target, newline="", encoding="utf-8") as f:
        return [row for row in csv.reader(f)]


def run(options, session):
    started = time.monotonic()
    scratch = os.path.dirname(session.log_path)
    source = os.path.join(scratch, "book.json")
    with open(source, "w") as f:
        json.dump(BOOK, f)
    xlsx = os.path.join(scratch, "Marks.xlsx")
    subprocess.run([options.cli, "convert", source, xlsx], check=True)
    package = os.path.join(scratch, "Marks.tcalc")
    ods = os.path.join(scratch, "Marks-copy.ods")
    xlsx_copy = os.path.join(scratch, "Marks-copy.xlsx")
    answers = os.path.join(scratch, "dialog-answers.txt")
    with open(answers, "w") as f:
        f.write("\n".join([package, package, ods, xlsx_copy]) + "\n")

    env = dict(session.env, TAVRO_TEST_INJECT=options.script, TAVRO_TEST_DIALOGS=answers)
    with open(session.log_path, "wb") as log:
        session.process = subprocess.Popen([session.app, xlsx], env=env, stdout=log,
                                           stderr=subprocess.STDOUT)

    def find_window():
        found = session.x("xdotool", "search", "--onlyvisible", "--name", "Tavro Calculate|^e2e:")
        return found.split()[0] if found else None

    window = session.wait("the window", find_window)
    session.wait_title(window, "e2e:pass")
    print(f"page round trip passed {time.monotonic() - started:.1f} s after start")
    if options.screenshot:
        session.x("import", "-window", "root", options.screenshot)

    # Close twice while the question is open; the page answers "Don't Save" once.
    for _ in range(2):
        if session.x(options.request_close, window) is None:
            raise Failure("could not send the close request")
        time.sleep(0.3)
    session.wait("exit", lambda: session.process.poll() is not None)
    if session.process.returncode != 0:
        raise Failure(f"tavro-calculate exited with {session.process.returncode}")

    with zipfile.ZipFile(package) as z:
        names = set(z.namelist())
    for entry in ("manifest.json", "workbook.json", "creation-evidence.json"):
        if entry not in names:
            raise Failure(f"{package} lacks {entry}")
    with open(ods, "rb") as f:
        if f.read(38)[30:38] != b"mimetype":
            raise Failure("the ODS does not start with its mimetype entry")
    for path in (ods, xlsx_copy):
        rows = read_back(options.soffice, path, scratch)
        if rows[:4] != EXPECTED:
            raise Failure(f"LibreOffice read {os.path.basename(path)} as {rows}")
        print(f"LibreOffice read {os.path.basename(path)}: {rows[:4]}")
    log = session.log()
    for marker in ("e2e-step questions shown: 1",
                   "test save dialog for Marks.tcalc", "test open dialog answered",
                   "test save dialog for Marks.ods", "test save dialog for Marks.xlsx"):
        if marker not in log:
            raise Failure(f"the host did not log {marker!r}")
    print(f"passed in {time.monotonic() - started:.1f} s")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--app", required=True)
    parser.add_argument("--cli", required=True)
    parser.add_argument("--request-close", required=True)
    parser.add_argument("--script", required=True)
    parser.add_argument("--soffice", default="soffice")
    parser.add_argument("--screenshot", help="save a screenshot of the screen here")
    options = parser.parse_args()
    import shutil
    if shutil.which(options.soffice) is None:
        print("skipped: LibreOffice (soffice) is not installed")
        return 77
    return run_under_xvfb(options, run, tools=("Xvfb", "xdotool"), deadline_seconds=240)


if __name__ == "__main__":
    sys.exit(main())
