#!/usr/bin/env python3
"""Measures how faithfully workbooks come through our import and export.

For each XLSX and ODS file (formatted workbooks LibreOffice writes from make_fixtures.py, plus
Excel-saved workbooks of the corpus), LibreOffice reads the original and saves it as flat
OpenDocument XML: that is the reference. Our import turns the file into a workbook document
(compared with the reference: "import"), our export writes that document back in the file's
format, and LibreOffice reads the copy the same way (compared with the reference: "round trip").
Styles are compared cell by cell; merges, line sizes, hidden lines, frozen panes and defined
names sheet by sheet. Prints the agreement per feature and fails below the threshold.

usage: fidelity.py --cli TAVRO_CALC [--corpus DIR] [--sample N] [--threshold 95] [--work DIR]
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
NS = {
    'office': 'urn:oasis:names:tc:opendocument:xmlns:office:1.0',
    'style': 'urn:oasis:names:tc:opendocument:xmlns:style:1.0',
    'table': 'urn:oasis:names:tc:opendocument:xmlns:table:1.0',
    'text': 'urn:oasis:names:tc:opendocument:xmlns:text:1.0',
    'fo': 'urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0',
    'number': 'urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0',
    'svg': 'urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0',
    'config': 'urn:oasis:names:tc:opendocument:xmlns:config:1.0',
}
MAX_COLS = 256   # lines past these are not compared (files repeat the last line to the end)
MAX_ROWS = 5000
FEATURES = ['font', 'fill', 'borders', 'alignment', 'number format', 'merges', 'column widths',
            'row heights', 'hidden lines', 'frozen panes', 'defined names', 'hidden sheets']


def q(prefix, local):
    return '{%s}%s' % (NS[prefix], local)


def length_px(text):
    if not text:
        return None
    for unit, scale in (('in', 96), ('cm', 96 / 2.54), ('mm', 96 / 25.4), ('pt', 96 / 72), ('pc', 16), ('px', 1)):
        if text.endswith(unit):
            try:
                return float(text[:-len(unit)]) * scale
            except ValueError:
                return None
    return None


def width_class(px):
    return 1 if px < 1.9 else 2 if px < 3 else 3


def border(text):
    if not text or text in ('none', 'hidden'):
        return None
    width, style, color = 1.0, 'solid', '#000000'
    for part in text.split():
        px = length_px(part)
        if px is not None:
            width = px
        elif part in ('double', 'dashed', 'dotted'):
            style = part
        elif part in ('none', 'hidden'):
            return None
        elif part.startswith('#') and len(part) == 7:
            color = part.lower()
    return (3 if style == 'double' else width_class(width), style, color)


class Fods:
    """The parts of a flat OpenDocument spreadsheet that the comparison needs."""

    def __init__(self, path):
        root = ET.parse(path).getroot()
        self.fonts = {}
        for face in root.iter(q('style', 'font-face')):
            family = face.get(q('svg', 'font-family')) or face.get(q('style', 'name'))
            self.fonts[face.get(q('style', 'name'))] = family.strip("'")
        self.data = {}
        self.cells = {}
        self.columns = {}
        self.rows = {}
        self.tables = {}
        for container in (root.find(q('office', 'styles')), root.find(q('office', 'automatic-styles'))):
            if container is None:
                continue
            for el in container:
                self._style(el)
        self.base = self.resolve('Default')
        self.frozen = self._frozen(root)
        self.sheets = []
        body = root.find(q('office', 'body')).find(q('office', 'spreadsheet'))
        for t in body.findall(q('table', 'table')):
            self.sheets.append(self._table(t))
        self.names = set()
        # Names local to a table sit inside it and may leave their sheet out.
        scopes = [(None, body)] + [(t.get(q('table', 'name')), t) for t in body.findall(q('table', 'table'))]
        for sheet_name, scope in scopes:
            for group in scope.findall(q('table', 'named-expressions')):
                for nr in group.findall(q('table', 'named-range')):
                    area = parse_area(nr.get(q('table', 'cell-range-address'), ''), sheet_name)
                    if area and area[0]:
                        self.names.add((nr.get(q('table', 'name')),) + area)
        # Headless conversion may leave the view settings out; then panes cannot be compared.
        self.has_views = bool(self.frozen) or root.find('.//' + q('config', 'config-item-map-named')) is not None

    def _style(self, el):
        tag = el.tag.split('}')[1]
        name = el.get(q('style', 'name'))
        if el.tag.startswith('{%s}' % NS['number']) and tag.endswith('-style'):
            self.data[name] = data_style(tag, el)
            return
        if tag == 'default-style' and el.get(q('style', 'family')) == 'table-cell':
            name = '\0default'
        elif tag != 'style':
            return
        family = el.get(q('style', 'family'))
        if family == 'table-column':
            p = el.find(q('style', 'table-column-properties'))
            self.columns[name] = length_px(p.get(q('style', 'column-width'))) if p is not None else None
        elif family == 'table-row':
            p = el.find(q('style', 'table-row-properties'))
            self.rows[name] = length_px(p.get(q('style', 'row-height'))) if p is not None else None
        elif family == 'table':
            p = el.find(q('style', 'table-properties'))
            self.tables[name] = p is not None and p.get(q('table', 'display')) == 'false'
        elif family == 'table-cell' or name == '\0default':
            props = {}
            for child in el:
                props.update({k: v for k, v in child.attrib.items()})
            self.cells[name] = {
                'parent': el.get(q('style', 'parent-style-name')),
                'data': el.get(q('style', 'data-style-name')),
                'props': props,
            }

    def resolve(self, name):
        chain, at = [], name
        while at and at in self.cells and len(chain) < 32:
            chain.append(self.cells[at])
            at = self.cells[at]['parent']
        if '\0default' in self.cells:
            chain.append(self.cells['\0default'])
        props, data = {}, None
        for s in reversed(chain):
            props.update(s['props'])
            data = s['data'] or data
        return props, self.data.get(data)

    def features(self, style_name, numeric):
        props, data = self.resolve(style_name)
        base, _ = self.base
        a = lambda ns, local: props.get(q(ns, local))
        family = a('style', 'font-name')
        family = self.fonts.get(family, family) if family else (a('fo', 'font-family') or '').strip("'") or None
        base_family = base.get(q('style', 'font-name'))
        base_family = self.fonts.get(base_family, base_family)
        size = length_px(a('fo', 'font-size'))
        base_size = length_px(base.get(q('fo', 'font-size')))
        color = (a('fo', 'color') or '').lower() or None
        font = (a('fo', 'font-weight') == 'bold', a('fo', 'font-style') == 'italic',
                a('style', 'text-underline-style') not in (None, 'none'),
                a('style', 'text-line-through-style') not in (None, 'none'),
                None if size is None or base_size is not None and abs(size - base_size) < 0.05 else round(size * 0.75, 1),
                None if family in (None, base_family) else family,
                None if color in (None, '#000000') else color)
        fill = (a('fo', 'background-color') or '').lower()
        fill = fill if fill.startswith('#') else None
        edges = []
        for side in ('top', 'right', 'bottom', 'left'):
            edges.append(border(a('fo', 'border-' + side) or a('fo', 'border')))
        align_source = a('style', 'text-align-source')
        h = a('fo', 'text-align')
        h = None if align_source == 'value-type' or h is None else {'start': 'left', 'left': 'left', 'justify': 'left', 'center': 'center', 'end': 'right', 'right': 'right'}.get(h)
        v = a('style', 'vertical-align')
        v = v if v in ('top', 'middle') else None
        wrap = a('fo', 'wrap-option') == 'wrap'
        return {
            'font': font, 'fill': fill,
            'borders': tuple(edges) if any(edges) else None,
            'alignment': (h, v, wrap),
            'number format': data if numeric else None,
        }

    def _frozen(self, root):
        out = {}
        for named in root.iter(q('config', 'config-item-map-named')):
            if named.get(q('config', 'name')) != 'Tables':
                continue
            for entry in named.findall(q('config', 'config-item-map-entry')):
                items = {i.get(q('config', 'name')): i.text for i in entry.findall(q('config', 'config-item'))}
                cols = int(items.get('HorizontalSplitPosition') or 0) if items.get('HorizontalSplitMode') == '2' else 0
                rows = int(items.get('VerticalSplitPosition') or 0) if items.get('VerticalSplitMode') == '2' else 0
                out[entry.get(q('config', 'name'))] = (rows, cols)
        return out

    def _table(self, t):
        name = t.get(q('table', 'name'))
        sheet = {'name': name, 'hidden': self.tables.get(t.get(q('table', 'style-name')), False),
                 'cells': {}, 'merges': set(), 'widths': {}, 'heights': {}, 'hiddenCols': set(),
                 'hiddenRows': set(), 'freeze': self.frozen.get(name, (0, 0))}
        col, default_cell = 0, {}
        last_width = None
        for c in t.iter(q('table', 'table-column')):
            n = int(c.get(q('table', 'number-columns-repeated'), '1'))
            w = self.columns.get(c.get(q('table', 'style-name')))
            hidden = c.get(q('table', 'visibility')) == 'collapse'
            for k in range(col, min(col + n, MAX_COLS)):
                sheet['widths'][k] = w
                default_cell[k] = c.get(q('table', 'default-cell-style-name'))
                if hidden:
                    sheet['hiddenCols'].add(k)
            last_width = w
            col += n
        # The run that reaches the sheet's end carries the default width.
        sheet['defaultWidth'] = last_width
        row = 0
        last_height = None
        for r in t.iter(q('table', 'table-row')):
            n = int(r.get(q('table', 'number-rows-repeated'), '1'))
            h = self.rows.get(r.get(q('table', 'style-name')))
            hidden = r.get(q('table', 'visibility')) == 'collapse'
            last_height = h
            if row < MAX_ROWS:
                for k in range(row, min(row + n, MAX_ROWS)):
                    sheet['heights'][k] = h
                    if hidden:
                        sheet['hiddenRows'].add(k)
                c = 0
                for cell in r:
                    tag = cell.tag.split('}')[1]
                    cn = int(cell.get(q('table', 'number-columns-repeated'), '1'))
                    if tag == 'table-cell' and c < MAX_COLS:
                        style = cell.get(q('table', 'style-name')) or default_cell.get(c)
                        vt = cell.get(q('office', 'value-type'))
                        rs = int(cell.get(q('table', 'number-rows-spanned'), '1'))
                        cs = int(cell.get(q('table', 'number-columns-spanned'), '1'))
                        if rs * cs > 1:
                            sheet['merges'].add((row, row + rs - 1, c, c + cs - 1))
                        if (vt or style) and cn <= 64 and n <= 64:
                            numeric = vt in ('float', 'percentage', 'currency', 'date', 'time')
                            found = self.features(style, numeric)
                            found['_value'] = vt is not None
                            for k in range(c, min(c + cn, MAX_COLS)):
                                for rr in range(row, min(row + n, MAX_ROWS)):
                                    sheet['cells'][(rr, k)] = found
                    c += cn
            row += n
        sheet['defaultHeight'] = last_height
        return sheet


def data_style(tag, el):
    kind = {'percentage-style': 'percent', 'currency-style': 'currency', 'date-style': 'date',
            'time-style': 'time', 'text-style': 'text', 'boolean-style': 'general'}.get(tag, 'general')
    decimals = None
    for child in el:
        local = child.tag.split('}')[1]
        if local in ('number', 'scientific-number'):
            decimals = int(child.get(q('number', 'decimal-places'), '0'))
            grouped = child.get(q('number', 'grouping')) == 'true'
            if local == 'scientific-number':
                kind = 'scientific'
            elif kind == 'general' and (grouped or decimals > 0):
                kind = 'number'
        if local == 'hours' and kind == 'date':
            kind = 'datetime'
    if kind in ('date', 'datetime', 'time', 'text', 'general'):
        decimals = None
    return (kind, decimals)


def first_area(text):
    """The first of a space-separated list of areas; spaces inside quoted sheet names stay."""
    quoted = False
    for i, ch in enumerate(text):
        if ch == "'":
            quoted = not quoted
        elif ch == ' ' and not quoted:
            return text[:i]
    return text


def parse_area(text, default_sheet=None):
    text = first_area(text)
    parts = text.split(':')

    def point(p, sheet):
        if '.' in p:
            head, p = p.rsplit('.', 1)
            head = head.lstrip('$')
            if head:
                sheet = head[1:-1].replace("''", "'") if head.startswith("'") else head
        p = p.replace('$', '')
        letters = ''.join(ch for ch in p if ch.isalpha())
        digits = p[len(letters):]
        if not letters or not digits.isdigit():
            return None
        col = 0
        for ch in letters.upper():
            col = col * 26 + ord(ch) - 64
        return sheet, int(digits) - 1, col - 1

    a = point(parts[0], default_sheet)
    if not a:
        return None
    b = point(parts[1], a[0]) if len(parts) > 1 else a
    if not b:
        return None
    return (a[0], min(a[1], b[1]), max(a[1], b[1]), min(a[2], b[2]), max(a[2], b[2]))


def model_features(style, numeric):
    """Our document's style record in the same terms as the reference."""
    s = style or {}
    size = s.get('fontSize')
    color = s.get('textColor')
    font = (s.get('bold') is True, s.get('italic') is True, s.get('underline') is True,
            s.get('strike') is True or s.get('strikethrough') is True,
            None if size is None else round(float(size), 1), s.get('fontFamily') or None,
            None if color in (None, '', '#000000') else color.lower())
    edges = []
    for key in ('borderTop', 'borderRight', 'borderBottom', 'borderLeft'):
        b = s.get(key)
        if isinstance(b, str) and b:
            edges.append((1, 'solid', b.lower()))
        elif isinstance(b, dict):
            style_name = b.get('style', 'solid')
            edges.append((3 if style_name == 'double' else min(3, max(1, int(round(b.get('width', 1))))),
                          style_name, (b.get('color') or '#69756f').lower()))
        else:
            edges.append(None)
    v = s.get('valign')
    number = None
    if numeric:
        name = s.get('numFormat') or 'general'
        kind = {'number': 'number', 'percent': 'percent', 'currency': 'currency', 'accounting': 'currency',
                'shortDate': 'date', 'date': 'date', 'longDate': 'date', 'dateTime': 'datetime',
                'time': 'time', 'scientific': 'scientific', 'text': 'text'}.get(name, 'general')
        decimals = s.get('decimals', 2) if kind in ('number', 'percent', 'currency', 'scientific') else None
        number = (kind, decimals)
    return {
        'font': font, 'fill': (s.get('fillColor') or '').lower() or None,
        'borders': tuple(edges) if any(edges) else None,
        'alignment': (s.get('align') or None, v if v in ('top', 'middle') else None, s.get('wrap') is True),
        'number format': number,
    }


DEFAULT_FEATURES = {'font': (False, False, False, False, None, None, None), 'fill': None, 'borders': None,
                    'alignment': (None, None, False), 'number format': None}


class Tally:
    def __init__(self):
        self.same = {f: 0 for f in FEATURES}
        self.total = {f: 0 for f in FEATURES}
        self.misses = {f: [] for f in FEATURES}

    def add(self, feature, equal, note=''):
        self.total[feature] += 1
        if equal:
            self.same[feature] += 1
        elif len(self.misses[feature]) < 5:
            self.misses[feature].append(note)

    def sets(self, feature, a, b, note):
        for item in a | b:
            self.add(feature, item in a and item in b, f'{note} {item}')


def near(a, b, tolerance):
    return a is not None and b is not None and abs(a - b) <= tolerance


def compare_sheets(tally, ref, ours, label, ours_is_model, width_share=0.0, measure_widths=True, panes=True):
    """ours: a Fods sheet, or our document's sheet record when ours_is_model. Widths agree within
    2.5 px, or within `width_share` of the width (see the round trip of XLSX files)."""
    if ours_is_model:
        cells = {}
        for r, c, rec in ours.get('cells', []):
            v = rec.get('v')
            numeric = isinstance(v, (int, float)) and not isinstance(v, bool)
            cells[(r, c)] = model_features(rec.get('s'), numeric)
            cells[(r, c)]['_value'] = 'v' in rec or 'f' in rec
        merges = {(m['minRow'], m['maxRow'], m['minCol'], m['maxCol']) for m in ours.get('merges', [])}
        widths = {c: w for c, w in ours.get('colWidths', [])}
        heights = {r: h for r, h in ours.get('rowHeights', [])}
        o = {'cells': cells, 'merges': merges,
             'width': lambda c: widths.get(c, 96), 'height': lambda r: heights.get(r, 22),
             'hiddenCols': set(ours.get('hiddenCols', [])), 'hiddenRows': set(ours.get('hiddenRows', [])),
             'freeze': (ours.get('freeze', {}).get('rows', 0), ours.get('freeze', {}).get('cols', 0)),
             'hidden': ours.get('hidden') is True}
    else:
        o = {'cells': ours['cells'], 'merges': ours['merges'],
             'width': lambda c: ours['widths'].get(c, ours['defaultWidth']),
             'height': lambda r: ours['heights'].get(r, ours['defaultHeight']),
             'hiddenCols': ours['hiddenCols'], 'hiddenRows': ours['hiddenRows'],
             'freeze': ours['freeze'], 'hidden': ours['hidden']}
    # A merge shows its first cell: the others are not compared.
    covered = {(r, c) for (r1, r2, c1, c2) in ref['merges'] for r in range(r1, r2 + 1)
               for c in range(c1, c2 + 1) if (r, c) != (r1, c1)}
    for key in set(ref['cells']) | set(o['cells']):
        # The reference leaves out long runs of formatted blanks; so is a blank only we hold.
        if key in covered or key not in ref['cells'] and not o['cells'][key].get('_value'):
            continue
        a = ref['cells'].get(key, DEFAULT_FEATURES)
        b = o['cells'].get(key, DEFAULT_FEATURES)
        for f in ('font', 'fill', 'borders', 'alignment', 'number format'):
            if a.get(f) == DEFAULT_FEATURES[f] and b.get(f) == DEFAULT_FEATURES[f]:
                continue
            if f == 'number format' and (a.get(f) is None or b.get(f) is None):
                continue  # a value kind only one side reads as a number
            tally.add(f, a.get(f) == b.get(f), f'{label} {key}: {a.get(f)} vs {b.get(f)}')
    tally.sets('merges', ref['merges'], o['merges'], label)
    used_cols = {c for (_, c) in ref['cells']} | {c for m in ref['merges'] for c in (m[2], m[3])}
    for c in sorted(used_cols) if measure_widths else []:
        w = ref['widths'].get(c, ref['defaultWidth'])
        if w is None or near(w, ref['defaultWidth'], 1) or c in ref['hiddenCols']:
            continue
        tally.add('column widths', near(w, o['width'](c), max(2.5, width_share * w)),
                  f'{label} col {c}: {w:.1f} vs {o["width"](c)}')
    used_rows = {r for (r, _) in ref['cells']}
    for r in sorted(used_rows):
        h = ref['heights'].get(r, ref['defaultHeight'])
        if h is None or near(h, ref['defaultHeight'], 1) or r in ref['hiddenRows']:
            continue
        tally.add('row heights', near(h, o['height'](r), 1.5), f'{label} row {r}: {h:.1f} vs {o["height"](r)}')
    tally.sets('hidden lines', {('col', c) for c in ref['hiddenCols'] if c <= max(used_cols, default=0)} |
               {('row', r) for r in ref['hiddenRows'] if r <= max(used_rows, default=0)},
               {('col', c) for c in o['hiddenCols'] if c <= max(used_cols, default=0)} |
               {('row', r) for r in o['hiddenRows'] if r <= max(used_rows, default=0)}, label)
    if panes and (ref['freeze'] != (0, 0) or o['freeze'] != (0, 0)):
        tally.add('frozen panes', ref['freeze'] == o['freeze'], f'{label}: {ref["freeze"]} vs {o["freeze"]}')
    if ref['hidden'] or o['hidden']:
        tally.add('hidden sheets', ref['hidden'] == o['hidden'], label)


ALIASES = {'Calibri': 'Carlito', 'Arial': 'Liberation Sans', 'Cambria': 'Caladea',
           'Times New Roman': 'Liberation Serif', 'Courier New': 'Liberation Mono'}


def reference_measures_widths(path):
    """XLSX widths count digits of the file's default font; LibreOffice measures the font it
    draws with, so its widths are only a reference when that font (or its metric twin) exists."""
    if not path.endswith('.xlsx'):
        return True
    import re
    import zipfile
    try:
        with zipfile.ZipFile(path) as z:
            styles = z.read('xl/styles.xml').decode('utf-8', 'replace')
    except (KeyError, zipfile.BadZipFile):
        return True
    m = re.search(r'<font>.*?<name val="([^"]+)"', styles, re.S)
    if not m:
        return True
    family = m.group(1)
    found = subprocess.run(['fc-match', '-f', '%{family}', family], capture_output=True, text=True).stdout
    names = [n.strip() for n in found.split(',')]
    return family in names or ALIASES.get(family) in names


def soffice_to_fods(files, outdir, profile):
    os.makedirs(outdir, exist_ok=True)
    if files:
        subprocess.run(['soffice', f'-env:UserInstallation=file://{profile}', '--headless', '--convert-to', 'fods',
                        '--outdir', outdir] + files, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=1800)


def run_cli(cli, source, target):
    r = subprocess.run([cli, 'convert', source, target], capture_output=True, text=True, timeout=300)
    return r.returncode == 0, (r.stderr or r.stdout).strip()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--cli', required=True)
    ap.add_argument('--corpus')
    ap.add_argument('--sample', type=int, default=1, help='take every Nth corpus file (1: all)')
    ap.add_argument('--threshold', type=float, default=95.0)
    ap.add_argument('--work')
    args = ap.parse_args()
    if args.work:
        return compare_all(args, args.work)
    with tempfile.TemporaryDirectory(prefix='tavro-fidelity-') as work:
        return compare_all(args, work)


def compare_all(args, work):
    profile = os.path.join(work, 'lo-profile')
    fixtures = os.path.join(work, 'fixtures')
    subprocess.run([sys.executable, os.path.join(HERE, 'make_fixtures.py'), fixtures], check=True)
    inputs = [os.path.join(fixtures, 'formatted.xlsx'), os.path.join(fixtures, 'formatted.ods')]
    if args.corpus:
        corpus = sorted(os.path.join(d, f) for d, _, fs in os.walk(args.corpus) for f in fs if f.endswith('.xlsx'))
        inputs += corpus[::max(1, args.sample)]
    # Copies under distinct names, so that converted files do not collide.
    originals, copies, documents = [], [], {}
    for i, path in enumerate(inputs):
        ext = os.path.splitext(path)[1]
        original = os.path.join(work, 'in', f'f{i:03d}{ext}')
        os.makedirs(os.path.dirname(original), exist_ok=True)
        shutil.copyfile(path, original)
        document = os.path.join(work, 'doc', f'f{i:03d}.json')
        os.makedirs(os.path.dirname(document), exist_ok=True)
        ok, message = run_cli(args.cli, original, document)
        if not ok:
            print(f'skipped {path}: {message}')
            continue
        copy = os.path.join(work, 'out', f'f{i:03d}{ext}')
        os.makedirs(os.path.dirname(copy), exist_ok=True)
        ok, message = run_cli(args.cli, document, copy)
        if not ok:
            print(f'export failed for {path}: {message}')
            return 1
        originals.append(original)
        copies.append(copy)
        documents[f'f{i:03d}'] = (path, document)
    soffice_to_fods(originals, os.path.join(work, 'ref'), profile)
    soffice_to_fods(copies, os.path.join(work, 'back'), profile)
    imported, round_trip = Tally(), Tally()
    unmeasured_widths = 0
    unmeasured_panes = 0
    for stem, (path, document) in sorted(documents.items()):
        label = os.path.relpath(path, args.corpus) if args.corpus and path.startswith(args.corpus) else os.path.basename(path)
        ref = Fods(os.path.join(work, 'ref', stem + '.fods'))
        back = Fods(os.path.join(work, 'back', stem + '.fods'))
        with open(document, encoding='utf-8') as f:
            doc = json.load(f)
        widths = reference_measures_widths(os.path.join(work, 'in', stem + os.path.splitext(path)[1]))
        unmeasured_widths += 0 if widths else 1
        panes = ref.has_views and back.has_views
        unmeasured_panes += 0 if panes else 1
        # XLSX widths count digits of the default font. Ours are the 7 px digit of Calibri as
        # Excel draws it; LibreOffice measures its stand-in at 7.4 px, so its widths run up to
        # 6 % wider than ours on both sides of the trip.
        share = 0.06 if path.endswith('.xlsx') else 0.0
        for i, sheet in enumerate(ref.sheets):
            if i < len(doc['sheets']):
                compare_sheets(imported, sheet, doc['sheets'][i], f'{label}!{sheet["name"]}', True, share,
                               measure_widths=widths, panes=panes)
            if i < len(back.sheets):
                compare_sheets(round_trip, sheet, back.sheets[i], f'{label}!{sheet["name"]}', False, share,
                               measure_widths=widths, panes=panes)
        ids = {s['id']: s['name'] for s in doc['sheets']}
        ours = set()
        for n in doc.get('namedRanges', []):
            r = n.get('range')
            if r and n.get('sheetId') in ids:
                ours.add((n['name'], ids[n['sheetId']], r['minRow'], r['maxRow'], r['minCol'], r['maxCol']))
        imported.sets('defined names', ref.names, ours, label)
        round_trip.sets('defined names', ref.names, back.names, label)
    print(f'fidelity over {len(documents)} workbooks ({len(inputs) - len(documents)} skipped); '
          f'agreement with LibreOffice reading the original')
    if unmeasured_widths or unmeasured_panes:
        print(f'not measured: column widths of {unmeasured_widths} workbooks (default font not installed for '
              f'the reference reader), frozen panes of {unmeasured_panes} (reference without view settings)')
    print(f'{"feature":16} {"import":>16} {"round trip":>16}')
    failed = []
    for f in FEATURES:
        cols = []
        for name, t in (('import', imported), ('round trip', round_trip)):
            if t.total[f] == 0:
                cols.append('n/a')
                continue
            pct = 100.0 * t.same[f] / t.total[f]
            cols.append(f'{pct:5.1f}% of {t.total[f]}')
            if pct < args.threshold:
                failed.append((f, name, pct, t.misses[f]))
        print(f'{f:16} {cols[0]:>16} {cols[1]:>16}')
    for f, name, pct, misses in failed:
        print(f'below {args.threshold}%: {f} ({name}) {pct:.1f}%')
        for m in misses:
            print(f'    {m}')
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
