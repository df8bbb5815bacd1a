#!/usr/bin/env python3
"""Writes the import benchmark's workbook: ROWS rows of 10 columns, numbers, texts and formulas
(plain and shared), the way spreadsheet programs store them.  Usage: make_import_bench_xlsx.py OUT [ROWS]"""
import sys
import zipfile

M = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
P = "http://schemas.openxmlformats.org/package/2006/relationships"
CT = "http://schemas.openxmlformats.org/package/2006/content-types"


def sheet_xml(rows):
    yield f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<worksheet xmlns="{M}"><sheetData>'
    for r in range(1, rows + 1):
        cells = [
            f'<c r="A{r}"><v>{r}</v></c>',
            f'<c r="B{r}"><v>{r * 0.25}</v></c>',
            f'<c r="C{r}" t="s"><v>{r % 100}</v></c>',
            f'<c r="D{r}" s="1"><v>{45000 + r % 365}</v></c>',
            f'<c r="E{r}"><v>{(r * 7919) % 1000}</v></c>',
        ]
        if r == 1:
            cells += [
                f'<c r="F1"><f t="shared" ref="F1:F{rows}" si="0">A1*B1</f><v>0.25</v></c>',
                f'<c r="G1"><f t="shared" ref="G1:G{rows}" si="1">SUM($A$1:A1)</f><v>1</v></c>',
                f'<c r="H1" t="str"><f t="shared" ref="H1:H{rows}" si="2">C1&amp;"-"&amp;A1</f><v>s1-1</v></c>',
            ]
        else:
            cells += [
                f'<c r="F{r}"><f t="shared" si="0"/><v>{r * r * 0.25}</v></c>',
                f'<c r="G{r}"><f t="shared" si="1"/><v>{r * (r + 1) // 2}</v></c>',
                f'<c r="H{r}" t="str"><f t="shared" si="2"/><v>s{r % 100}-{r}</v></c>',
            ]
        cells += [
            f'<c r="I{r}"><f>IF(E{r}&gt;500,E{r}-500,_xlfn.IFS(E{r}&lt;100,1,TRUE,2))</f><v>0</v></c>',
            f'<c r="J{r}"><f>ROUND(B{r}/3,2)</f><v>{round(r * 0.25 / 3, 2)}</v></c>',
        ]
        yield f'<row r="{r}">' + "".join(cells) + "</row>"
    yield "</sheetData></worksheet>"


def main():
    out = sys.argv[1]
    rows = int(sys.argv[2]) if len(sys.argv) > 2 else 100000
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml",
                   f'<Types xmlns="{CT}"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                   '<Default Extension="xml" ContentType="application/xml"/>'
                   '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
                   '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
                   '<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>'
                   '<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>'
                   "</Types>")
        z.writestr("_rels/.rels", f'<Relationships xmlns="{P}"><Relationship Id="rId1" Type="{R}/officeDocument" Target="xl/workbook.xml"/></Relationships>')
        z.writestr("xl/workbook.xml", f'<workbook xmlns="{M}" xmlns:r="{R}"><sheets><sheet name="Data" sheetId="1" r:id="rId1"/></sheets></workbook>')
        z.writestr("xl/_rels/workbook.xml.rels",
                   f'<Relationships xmlns="{P}"><Relationship Id="rId1" Type="{R}/worksheet" Target="worksheets/sheet1.xml"/>'
                   f'<Relationship Id="rId2" Type="{R}/sharedStrings" Target="sharedStrings.xml"/>'
                   f'<Relationship Id="rId3" Type="{R}/styles" Target="styles.xml"/></Relationships>')
        z.writestr("xl/sharedStrings.xml", f'<sst xmlns="{M}" count="100" uniqueCount="100">' + "".join(f"<si><t>s{i}</t></si>" for i in range(100)) + "</sst>")
        z.writestr("xl/styles.xml", f'<styleSheet xmlns="{M}"><fonts count="1"><font/></fonts><fills count="1"><fill/></fills><borders count="1"><border/></borders>'
                   '<cellStyleXfs count="1"><xf/></cellStyleXfs><cellXfs count="2"><xf numFmtId="0"/><xf numFmtId="14" applyNumberFormat="1"/></cellXfs></styleSheet>')
        with z.open("xl/worksheets/sheet1.xml", "w") as f:
            for chunk in sheet_xml(rows):
                f.write(chunk.encode())


if __name__ == "__main__":
    main()
