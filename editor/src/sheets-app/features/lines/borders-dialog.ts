// More Borders: a pen (colour, width, style) and, for each of the six edges of the selection,
// whether to keep, set or remove it, pre-set from the first range's current borders.
import type { RangeRecord } from '../../../engine/workbook-model';
import { t } from '../../../ui/texts';
import type { SheetsApp } from '../feature';
import { openSmallDialog, selectInput } from '../menus/small-dialog';
import { selectedRanges } from '../../view/selection';
import { DEFAULT_BORDER, readBorder, type BorderEdges, type BorderValue } from './borders';

type EdgeKey = keyof BorderEdges;
const EDGES: [EdgeKey, string, string][] = [
  ['top', 'borders.top', 'Top'],
  ['bottom', 'borders.bottom', 'Bottom'],
  ['left', 'borders.left', 'Left'],
  ['right', 'borders.right', 'Right'],
  ['insideHorizontal', 'borders.insideH', 'Inside horizontal'],
  ['insideVertical', 'borders.insideV', 'Inside vertical'],
];

function currentEdges(app: SheetsApp, sheet: string, r: RangeRecord): Partial<Record<EdgeKey, BorderValue | null>> {
  const style = (row: number, col: number): Record<string, unknown> => app.session.model.getCell(sheet, row, col)?.s ?? {};
  const tall = r.maxRow > r.minRow;
  const wide = r.maxCol > r.minCol;
  return {
    top: readBorder(style(r.minRow, r.minCol)['borderTop']),
    bottom: readBorder(style(r.maxRow, r.minCol)['borderBottom']),
    left: readBorder(style(r.minRow, r.minCol)['borderLeft']),
    right: readBorder(style(r.minRow, r.maxCol)['borderRight']),
    insideHorizontal: tall ? readBorder(style(r.minRow + 1, r.minCol)['borderTop']) ?? readBorder(style(r.minRow, r.minCol)['borderBottom']) : null,
    insideVertical: wide ? readBorder(style(r.minRow, r.minCol + 1)['borderLeft']) ?? readBorder(style(r.minRow, r.minCol)['borderRight']) : null,
  };
}

export function showMoreBorders(app: SheetsApp): void {
  const doc = app.doc;
  const sel = app.session.selection;
  const ranges = selectedRanges(sel);
  const first = ranges[0] ?? sel.range;
  const current = currentEdges(app, sel.sheetId, first);
  const known = Object.values(current).find((v) => v);
  const pen: BorderValue = known ? { ...known } : { ...DEFAULT_BORDER };
  const color = doc.createElement('input');
  color.type = 'color';
  color.value = pen.color;
  const width = selectInput(doc, [['1', '1 px'], ['2', '2 px'], ['3', '3 px'], ['4', '4 px']], String(pen.width));
  const style = selectInput(
    doc,
    [
      ['solid', t('borders.solid', 'Solid')],
      ['dashed', t('borders.dashed', 'Dashed')],
      ['dotted', t('borders.dotted', 'Dotted')],
      ['double', t('borders.double', 'Double')],
    ],
    pen.style,
  );
  const choices: [string, string][] = [
    ['keep', t('borders.keep', 'Keep')],
    ['set', t('borders.set', 'Border')],
    ['remove', t('borders.remove', 'No border')],
  ];
  const selects = new Map<EdgeKey, HTMLSelectElement>();
  const tall = first.maxRow > first.minRow;
  const wide = first.maxCol > first.minCol;
  const dialog = openSmallDialog(
    doc,
    t('borders.more', 'More Borders'),
    () => {
      const value: BorderValue = { color: color.value.toLowerCase(), width: Number(width.value), style: style.value as BorderValue['style'] };
      const edges: BorderEdges = {};
      for (const [key, select] of selects) {
        if (select.value === 'set') edges[key] = value;
        else if (select.value === 'remove') edges[key] = null;
      }
      if (Object.keys(edges).length === 0) return null;
      app.dispatch({ type: 'setBorders', sheet: sel.sheetId, ranges, edges, label: 'More Borders' });
      return null;
    },
    'borders-dialog',
  );
  const presets = doc.createElement('div');
  presets.className = 'tavro-tool-row';
  const preset = (label: string, values: Partial<Record<EdgeKey, string>>): void => {
    const button = doc.createElement('button');
    button.type = 'button';
    button.className = 'tavro-ui-button';
    button.textContent = label;
    button.addEventListener('click', () => {
      for (const [key, select] of selects) if (!select.disabled) select.value = values[key] ?? 'keep';
    });
    presets.append(button);
  };
  const all = (v: string): Partial<Record<EdgeKey, string>> => Object.fromEntries(EDGES.map(([k]) => [k, v]));
  preset(t('borders.none', 'None'), all('remove'));
  preset(t('borders.outline', 'Outline'), { top: 'set', bottom: 'set', left: 'set', right: 'set' });
  preset(t('borders.inside', 'Inside'), { insideHorizontal: 'set', insideVertical: 'set' });
  preset(t('borders.all', 'All'), all('set'));
  dialog.body.append(presets);
  for (const [key, textKey, fallback] of EDGES) {
    const select = selectInput(doc, choices, current[key] ? 'set' : 'keep');
    select.disabled = (key === 'insideHorizontal' && !tall) || (key === 'insideVertical' && !wide);
    selects.set(key, select);
    dialog.field(t(textKey, fallback), select);
  }
  dialog.field(t('borders.color', 'Colour'), color);
  dialog.field(t('borders.width', 'Width'), width);
  dialog.field(t('borders.style', 'Style'), style);
}
