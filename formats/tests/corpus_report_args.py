#!/usr/bin/env python3
"""tavro-excel-corpus-report on usage errors, odd paths and a folder holding broken entries.

Each case has its exit code and a text the output must hold, within a time limit (a FIFO named
*.xlsx must be skipped, never opened). Usage: corpus_report_args.py TOOL
"""
import os
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "testing"))
from expected_answer import check_answer  # noqa: E402

TIME_LIMIT = 60
# A formula that spends its whole evaluation budget (about half a second each).
TWICE = ("_xlfn.LET(_xlpm.f,_xlfn.LAMBDA(_xlpm.g,_xlpm.n,IF(_xlpm.n=0,1,"
         "_xlpm.g(_xlpm.g,_xlpm.n-1)+_xlpm.g(_xlpm.g,_xlpm.n-1))),_xlpm.f(_xlpm.f,40))")


def slow_rows(count):
    return "".join(f'<row r="{r}"><c r="A{r}"><f>{TWICE}</f><v>0</v></c></row>' for r in range(2, 2 + count))


def workbook(path, value="1", stored=True, slow=0):
    main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
    rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
    with zipfile.ZipFile(path, "w", zipfile.ZIP_STORED if stored else zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml",
                   '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>')
        z.writestr("_rels/.rels",
                   '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   f'<Relationship Id="r1" Type="{rel}/officeDocument" Target="xl/workbook.xml"/></Relationships>')
        z.writestr("xl/workbook.xml",
                   f'<workbook xmlns="{main}" xmlns:r="{rel}"><sheets>'
                   '<sheet name="S" sheetId="1" r:id="s1"/></sheets></workbook>')
        z.writestr("xl/_rels/workbook.xml.rels",
                   '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   f'<Relationship Id="s1" Type="{rel}/worksheet" Target="worksheets/sheet1.xml"/></Relationships>')
        z.writestr("xl/worksheets/sheet1.xml",
                   f'<worksheet xmlns="{main}"><sheetData><row r="1"><c r="A1"><v>{value}</v></c>'
                   f'<c r="B1"><f>A1*2</f><v>{float(value) * 2:g}</v></c></row>{slow_rows(slow)}</sheetData></worksheet>')


def main():
    tool = sys.argv[1]
    with tempfile.TemporaryDirectory() as root:
        corpus = os.path.join(root, "corpus")
        os.makedirs(os.path.join(corpus, "family"))
        workbook(os.path.join(corpus, "family", "good.xlsx"))
        workbook(os.path.join(corpus, "family", "also-good.xlsx"), "3", stored=False)
        damaged = os.path.join(corpus, "damaged.xlsx")
        workbook(damaged)
        data = bytearray(open(damaged, "rb").read())
        at = data.index(b"<v>1</v>")
        data[at + 3] = ord("7")
        open(damaged, "wb").write(bytes(data))
        os.mkfifo(os.path.join(corpus, "pipe.xlsx"))
        os.makedirs(os.path.join(corpus, "folder.xlsx"))
        # A workbook whose formula runs for seconds: past the time limit, it fails alone.
        slow = os.path.join(root, "slow")
        os.makedirs(slow)
        workbook(os.path.join(slow, "a-slow.xlsx"), slow=8)
        workbook(os.path.join(slow, "b-good.xlsx"))
        plain = os.path.join(root, "notes.txt")
        open(plain, "w").write("not a workbook")

        cases = [
            (["--help"], 0, "usage:"),
            ([], 2, "usage:"),
            (["--frobnicate", corpus], 2, "unexpected argument '--frobnicate'"),
            ([corpus, corpus], 2, "unexpected argument"),
            ([os.path.join(root, "missing")], 2, "no such file or folder"),
            ([plain], 2, "not an .xlsx file"),
            # The damaged file fails alone; the others are reported, and the FIFO is skipped.
            ([corpus], 1, "3 workbooks, 1 failed to import; 2 of 2 formulas agree"),
            ([corpus], 1, "damaged.xlsx                                            import failed: "
                          "Damaged ZIP entry (checksum mismatch): xl/worksheets/sheet1.xml"),
            ([corpus], 1, "2 entries named .xlsx skipped: not regular files"),
            ([os.path.join(corpus, "family", "good.xlsx")], 0, "1 workbooks, 0 failed to import; 1 of 1"),
        ]
        limited = dict(os.environ, TAVRO_CORPUS_FILE_SECONDS="1")
        cases += [
            ([slow], 1, "a-slow.xlsx                                             stopped after 1 s"),
            ([slow], 1, "2 workbooks, 1 failed to import; 1 of 1 formulas agree"),
        ]
        failures = 0
        for args, code, expected in cases:
            env = limited if args == [slow] else None
            if not check_answer(str(args), [tool, *args], code, expected, TIME_LIMIT, env=env):
                failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
