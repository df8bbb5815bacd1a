#!/usr/bin/env python3
"""Writes formatted workbooks as flat OpenDocument XML and has LibreOffice save them as .ods
and .xlsx, so that the files under test are written by another program.

usage: make_fixtures.py OUT_DIR   (needs soffice on PATH)
"""
import os
import subprocess
import sys
import tempfile

NS = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
      'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
      'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
      'xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0" '
      'xmlns:config="urn:oasis:names:tc:opendocument:xmlns:config:1.0" '
      'xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"')

# Cell styles: name -> (text properties, cell properties, paragraph properties, data style)
CELL_STYLES = {
    'bold': ('fo:font-weight="bold"', '', '', None),
    'italic_red': ('fo:font-style="italic" fo:color="#c00000"', '', '', None),
    'big_serif': ('style:font-name="DejaVu Serif" fo:font-family="\'DejaVu Serif\'" fo:font-size="16pt"', '', '', None),
    'under_strike': ('style:text-underline-style="solid" style:text-underline-width="auto" style:text-underline-color="font-color" style:text-line-through-style="solid"', '', '', None),
    'fill_yellow': ('', 'fo:background-color="#ffff00"', '', None),
    'fill_blue_white': ('fo:color="#ffffff" fo:font-weight="bold"', 'fo:background-color="#1f4e79"', '', None),
    'box': ('', 'fo:border="0.74pt solid #000000"', '', None),
    'bottom_thick': ('', 'fo:border-bottom="2.49pt solid #ff0000"', '', None),
    'center': ('', '', 'fo:text-align="center"', None),
    'right_top': ('', 'style:vertical-align="top"', 'fo:text-align="end"', None),
    'wrap': ('', 'fo:wrap-option="wrap"', '', None),
    'pct': ('', '', '', 'N_pct'),
    'num2': ('', '', '', 'N_num2'),
    'date': ('', '', '', 'N_date'),
    'eur': ('', '', '', 'N_eur'),
}

DATA_STYLES = '''
<number:percentage-style style:name="N_pct"><number:number number:decimal-places="1" number:min-decimal-places="1" number:min-integer-digits="1"/><number:text>%</number:text></number:percentage-style>
<number:number-style style:name="N_num2"><number:number number:decimal-places="2" number:min-decimal-places="2" number:min-integer-digits="1" number:grouping="true"/></number:number-style>
<number:date-style style:name="N_date"><number:year number:style="long"/><number:text>-</number:text><number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/></number:date-style>
<number:currency-style style:name="N_eur"><number:number number:decimal-places="2" number:min-decimal-places="2" number:min-integer-digits="1" number:grouping="true"/><number:text> </number:text><number:currency-symbol>€</number:currency-symbol></number:currency-style>
'''


def styles_xml():
    out = [DATA_STYLES]
    for name, (text, cell, para, data) in CELL_STYLES.items():
        attrs = f' style:data-style-name="{data}"' if data else ''
        out.append(f'<style:style style:name="{name}" style:family="table-cell" style:parent-style-name="Default"{attrs}>')
        if cell:
            out.append(f'<style:table-cell-properties {cell}/>')
        if para:
            out.append(f'<style:paragraph-properties {para}/>')
        if text:
            out.append(f'<style:text-properties {text}/>')
        out.append('</style:style>')
    return '\n'.join(out)


def cell(style, value, kind='float', span=None):
    span_attrs = ''
    if span:
        span_attrs = f' table:number-columns-spanned="{span[1]}" table:number-rows-spanned="{span[0]}"'
    style_attr = f' table:style-name="{style}"' if style else ''
    if kind == 'string':
        return f'<table:table-cell{style_attr}{span_attrs} office:value-type="string"><text:p>{value}</text:p></table:table-cell>'
    if kind == 'date':
        return f'<table:table-cell{style_attr}{span_attrs} office:value-type="date" office:date-value="{value}"><text:p>{value}</text:p></table:table-cell>'
    if kind == 'percentage':
        return f'<table:table-cell{style_attr}{span_attrs} office:value-type="percentage" office:value="{value}"><text:p>{value}</text:p></table:table-cell>'
    if kind == 'currency':
        return f'<table:table-cell{style_attr}{span_attrs} office:value-type="currency" office:currency="EUR" office:value="{value}"><text:p>{value}</text:p></table:table-cell>'
    return f'<table:table-cell{style_attr}{span_attrs} office:value-type="float" office:value="{value}"><text:p>{value}</text:p></table:table-cell>'


COVERED = '<table:covered-table-cell/>'


def grades_sheet():
    rows = []
    rows.append(('ro_tall', [cell('fill_blue_white', 'Class 7b grades', 'string', span=(1, 4)), COVERED, COVERED, COVERED]))
    rows.append((None, [cell('bold', 'Name', 'string'), cell('bold', 'Test', 'string'), cell('bold', 'Share', 'string'), cell('bold', 'Date', 'string')]))
    names = ['Ana', 'Luka', 'Maja', 'Ivan', 'Petra', 'Marko']
    for i, n in enumerate(names):
        style_row = 'fill_yellow' if i % 2 else None
        rows.append((None, [cell(style_row, n, 'string'), cell('num2', 60 + i * 5.25), cell('pct', 0.5 + i / 20, 'percentage'),
                            cell('date', f'2026-09-{10 + i:02d}', 'date')]))
    rows.append(('ro_hidden', [cell(None, 'hidden row', 'string')]))
    rows.append((None, [cell('box', 'Boxed', 'string'), cell('bottom_thick', 'Thick', 'string'), cell('center', 'Mid', 'string'), cell('right_top', 'RT', 'string')]))
    rows.append((None, [cell('italic_red', 'Red', 'string'), cell('big_serif', 'Serif', 'string'), cell('under_strike', 'Lines', 'string'),
                        cell('eur', 12.5, 'currency')]))
    rows.append(('ro_tall', [cell('wrap', 'A longer text that wraps inside its cell', 'string', span=(2, 2)), COVERED]))
    rows.append((None, [COVERED, COVERED]))
    return rows


def table_xml(name, rows, columns):
    out = [f'<table:table table:name="{name}">']
    for style in columns:
        out.append(f'<table:table-column table:style-name="{style}" table:default-cell-style-name="Default"/>')
    for row_style, cells in rows:
        attrs = f' table:style-name="{row_style}"' if row_style else ''
        if row_style == 'ro_hidden':
            attrs += ' table:visibility="collapse"'
        out.append(f'<table:table-row{attrs}>' + ''.join(cells) + '</table:table-row>')
    out.append('</table:table>')
    return '\n'.join(out)


AUTO = '''
<style:style style:name="co_narrow" style:family="table-column"><style:table-column-properties style:column-width="0.6in"/></style:style>
<style:style style:name="co_wide" style:family="table-column"><style:table-column-properties style:column-width="1.8in"/></style:style>
<style:style style:name="co_mid" style:family="table-column"><style:table-column-properties style:column-width="1.1in"/></style:style>
<style:style style:name="ro_tall" style:family="table-row"><style:table-row-properties style:row-height="0.45in" style:use-optimal-row-height="false"/></style:style>
<style:style style:name="ro_hidden" style:family="table-row"><style:table-row-properties style:row-height="0.18in"/></style:style>
'''

SETTINGS = '''<office:settings><config:config-item-set config:name="ooo:view-settings"><config:config-item-map-indexed config:name="Views"><config:config-item-map-entry>
<config:config-item config:name="ViewId" config:type="string">view1</config:config-item>
<config:config-item-map-named config:name="Tables"><config:config-item-map-entry config:name="Grades">
<config:config-item config:name="HorizontalSplitMode" config:type="short">2</config:config-item>
<config:config-item config:name="VerticalSplitMode" config:type="short">2</config:config-item>
<config:config-item config:name="HorizontalSplitPosition" config:type="int">1</config:config-item>
<config:config-item config:name="VerticalSplitPosition" config:type="int">2</config:config-item>
<config:config-item config:name="ActiveSplitRange" config:type="short">2</config:config-item>
<config:config-item config:name="PositionLeft" config:type="int">0</config:config-item>
<config:config-item config:name="PositionRight" config:type="int">1</config:config-item>
<config:config-item config:name="PositionTop" config:type="int">0</config:config-item>
<config:config-item config:name="PositionBottom" config:type="int">2</config:config-item>
</config:config-item-map-entry></config:config-item-map-named>
</config:config-item-map-entry></config:config-item-map-indexed></config:config-item-set></office:settings>'''


def document():
    second = [(None, [cell('bold', 'Item', 'string'), cell('bold', 'Price', 'string')]),
              (None, [cell(None, 'Pen', 'string'), cell('eur', 1.2, 'currency')]),
              (None, [cell(None, 'Book', 'string'), cell('eur', 14.9, 'currency')])]
    names = ('<table:named-expressions>'
             '<table:named-range table:name="Scores" table:base-cell-address="$Grades.$B$3" table:cell-range-address="$Grades.$B$3:.$B$8"/>'
             '<table:named-range table:name="Prices" table:base-cell-address="$Shop.$B$2" table:cell-range-address="$Shop.$B$2:.$B$3"/>'
             '</table:named-expressions>')
    body = (table_xml('Grades', grades_sheet(), ['co_wide', 'co_mid', 'co_narrow', 'co_mid'])
            + table_xml('Shop', second, ['co_mid', 'co_mid']) + names)
    return (f'<?xml version="1.0" encoding="UTF-8"?>\n<office:document {NS} office:version="1.3" '
            f'office:mimetype="application/vnd.oasis.opendocument.spreadsheet">'
            f'{SETTINGS}<office:styles>{styles_xml()}</office:styles>'
            f'<office:automatic-styles>{AUTO}</office:automatic-styles>'
            f'<office:body><office:spreadsheet>{body}</office:spreadsheet></office:body></office:document>')


def main():
    out = os.path.abspath(sys.argv[1])
    os.makedirs(out, exist_ok=True)
    source = os.path.join(out, 'formatted.fods')
    with open(source, 'w', encoding='utf-8') as f:
        f.write(document())
    with tempfile.TemporaryDirectory() as profile:
        for target in ('xlsx', 'ods'):
            subprocess.run(['soffice', f'-env:UserInstallation=file://{profile}', '--headless',
                            '--convert-to', target, '--outdir', out, source],
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=180)


if __name__ == '__main__':
    main()
