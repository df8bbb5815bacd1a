#!/usr/bin/env python3
"""Hostile and broken workbook files against tavro-calc, each with its expected clear answer.

Every run is bounded in time and address space: an answer must come from the program's own
limits, never from an abort, a hang or the allocator. Usage: hostile_files.py TAVRO_CALC [--write-seeds DIR]
"""
import io
import json
import os
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "testing"))
from expected_answer import check_answer  # noqa: E402

MEMORY_LIMIT = 3 << 30  # bytes of address space for each run
TIME_LIMIT = 120  # seconds

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"


def xlsx(sheet_data, shared_strings=None, compression=zipfile.ZIP_DEFLATED):
    """A minimal workbook with one sheet; `sheet_data` is the content of <sheetData>."""
    rels = ('<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            f'<Relationship Id="rId1" Type="{REL}/officeDocument" Target="xl/workbook.xml"/>'
            '</Relationships>')
    book = (f'<workbook xmlns="{MAIN}" xmlns:r="{REL}"><sheets>'
            '<sheet name="Sheet1" sheetId="1" r:id="rIdS1"/></sheets></workbook>')
    book_rels = ('<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                 f'<Relationship Id="rIdS1" Type="{REL}/worksheet" Target="worksheets/sheet1.xml"/>')
    if shared_strings is not None:
        book_rels += f'<Relationship Id="rIdSS" Type="{REL}/sharedStrings" Target="sharedStrings.xml"/>'
    book_rels += '</Relationships>'
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", compression) as z:
        z.writestr("[Content_Types].xml",
                   '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>')
        z.writestr("_rels/.rels", rels)
        z.writestr("xl/workbook.xml", book)
        z.writestr("xl/_rels/workbook.xml.rels", book_rels)
        z.writestr("xl/worksheets/sheet1.xml",
                   f'<worksheet xmlns="{MAIN}"><sheetData>{sheet_data}</sheetData></worksheet>')
        if shared_strings is not None:
            z.writestr("xl/sharedStrings.xml", f'<sst xmlns="{MAIN}">{shared_strings}</sst>')
    return out.getvalue()


def column_of(rows, cell_body):
    return "".join(f'<row r="{r}"><c r="A{r}"{cell_body}</c></row>' for r in range(1, rows + 1))


def shared_string_bomb():
    # 8 MB of text once, used by 2,000 cells: 16 GB when copied into every cell.
    return xlsx(column_of(2000, ' t="s"><v>0</v>'), f"<si><t>{'x' * (8 << 20)}</t></si>")


def shared_formula_bomb():
    formula = "+".join(["1"] * (100 * 1024))
    data = f'<row r="1"><c r="A1"><f t="shared" ref="A1:A5000" si="0">{formula}</f></c></row>'
    data += "".join(f'<row r="{r}"><c r="A{r}"><f t="shared" si="0"/></c></row>' for r in range(2, 5001))
    return xlsx(data)


def changed_stored_byte():
    data = bytearray(xlsx('<row r="1"><c r="A1"><v>1</v></c></row>', compression=zipfile.ZIP_STORED))
    at = data.index(b"<v>1</v>")
    data[at + 3] = ord("7")
    return bytes(data)


def non_finite_values():
    return xlsx('<row r="1"><c r="A1"><v>NaN</v></c><c r="B1"><v>-inf</v></c>'
                '<c r="C1"><v>1E999</v></c><c r="D1"><v>2</v></c></row>')


def document(*sheets):
    return json.dumps({"sheets": list(sheets)}).encode()


def formulas(*texts):
    return {"id": "s1", "name": "S", "cells": [[0, i, {"f": t}] for i, t in enumerate(texts)]}


TWICE = "LET(f,LAMBDA(g,n,IF(n=0,1,g(g,n-1)+g(g,n-1))),f(f,40))"

# name, file name, bytes, arguments after the file, expected exit code, text the output must hold
CASES = [
    ("one shared string in 2,000 cells", "sst.xlsx", shared_string_bomb, ["eval"], 1,
     "its texts and formulas would take more than 128 MB"),
    ("one shared formula over 5,000 cells", "shf.xlsx", shared_formula_bomb, ["eval"], 1,
     "its texts and formulas would take more than 128 MB"),
    ("100,000 cells of REPT", "rept.json",
     lambda: document({"id": "s1", "name": "S",
                       "cells": [[i // 10, i % 10, {"f": '=REPT("x",32767)'}] for i in range(100000)]}),
     ["eval"], 1, "The results need more than 256 MB of text"),
    ("100,000 cells of REPT written as ODS (with their results)", "rept.json",
     lambda: document({"id": "s1", "name": "S",
                       "cells": [[i // 10, i % 10, {"f": '=REPT("x",32767)'}] for i in range(100000)]}),
     ["convert", "OUT:rept.ods"], 1, "The results need more than 256 MB of text"),
    ("a NUL in a text written as ODS", "nul.json",
     lambda: document({"id": "s1", "name": "S", "cells": [[0, 0, {"v": "a\u0000b"}]]}),
     ["convert", "OUT:nul.ods"], 0,
     "warning: 1 control character(s) left out of texts: OpenDocument cannot hold them."),
    ("a changed byte of stored data", "crc.xlsx", changed_stored_byte, ["eval"], 1,
     "Damaged ZIP entry (checksum mismatch): xl/worksheets/sheet1.xml"),
    ("COMBIN and PERMUT of huge arguments", "combin.json",
     lambda: document(formulas("=COMBIN(1E15,5E14)", "=COMBIN(1E9,5E8)", "=PERMUT(1E15,5E14)",
                               "=COMBIN(10,3)")),
     ["eval"], 0, "#NUM!,#NUM!,#NUM!,120"),
    ("NaN and infinities saved as numbers", "nan.xlsx", non_finite_values,
     ["eval", "--format", "json"], 0, '[[0,0,"#NUM!"],[0,1,"#NUM!"],[0,2,"1E999"],[0,3,2]]'),
    ("two sheets with one id", "ids.json",
     lambda: document({"id": "s1", "name": "First", "cells": [[0, 0, {"v": 1}]]},
                      {"id": "s1", "name": "Second", "cells": [[0, 0, {"v": 2}]]}),
     ["eval"], 0, "First\n1\n\nSecond\n2\n"),
    ("text that is not JSON", "broken.json", lambda: b'{"sheets": [\n  {"id": x}\n]}',
     ["eval"], 1, "Invalid JSON text at line 2, column 10."),
    ("arrays of 200,000 long texts", "texts.json",
     lambda: document(formulas('=ROWS(REPT("x",32000)&SEQUENCE(200000))',
                               '=ROWS(MAP(SEQUENCE(200000),LAMBDA(x,REPT("x",32000))))',
                               '=ROWS(REPT("x",100)&SEQUENCE(200000))')),
     ["eval"], 0, "#CALC!,#CALC!,200000"),
    ("a LAMBDA calling itself twice per level", "twice.json",
     lambda: document(formulas("=" + TWICE, "=IFERROR(" + TWICE + ",0)", "=1+1")),
     ["eval"], 0, "#CALC!,#CALC!,2"),
]


def main():
    tool = sys.argv[1]
    seeds = sys.argv[3] if len(sys.argv) > 3 and sys.argv[2] == "--write-seeds" else None
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        for name, file_name, make, args, code, expected in CASES:
            path = os.path.join(folder, file_name)
            data = make()
            with open(path, "wb") as f:
                f.write(data)
            # Small files only: the expanding ones take seconds each and would stall a fuzzer.
            if seeds and file_name.endswith(".xlsx") and len(data) <= 4096:
                with open(os.path.join(seeds, "hostile-" + file_name), "wb") as f:
                    f.write(data)
            rest = [os.path.join(folder, a[4:]) if a.startswith("OUT:") else a for a in args[1:]]
            command = [args[0], path, *rest]
            if not check_answer(name, [tool, *command], code, expected, TIME_LIMIT, MEMORY_LIMIT, shown_limit=600):
                failures += 1
    print(f"{len(CASES) - failures} of {len(CASES)} hostile files answered as expected")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
