// Whether an XLSX copy would lose something the workbook holds, so the user is asked first.
// Merges, sizes, hidden lines and sheets, frozen panes and defined names are kept.
const SHEET_LISTS = [
  'conditionalFormats',
  'tables',
  'charts',
  'sparklines',
  'pivots',
  'objects',
  'comments',
  'dataValidations',
  'rowGroups',
  'colGroups',
] as const;

const PLAIN_STYLE_KEYS = new Set([
  'textColor', 'fillColor', 'bold', 'italic', 'fontSize', 'fontFamily', 'numFormat', 'wrap', 'wrapText',
  'underline', 'strike', 'strikethrough', 'subscript', 'superscript', 'align', 'horizontalAlign', 'valign',
  'verticalAlign', 'indent', 'rotation', 'decimals', 'currencySymbol', 'currencyPosition', 'formatCode',
  'borderTop', 'borderRight', 'borderBottom', 'borderLeft',
]);
const LOSSY_NUMBER_FORMATS = new Set(['fraction', 'custom']);

type Rec = Record<string, unknown>;
const isRec = (v: unknown): v is Rec => typeof v === 'object' && v !== null && !Array.isArray(v);

// A list, or a map keyed by index (column widths and row heights may be either).
function nonEmpty(value: unknown): boolean {
  if (Array.isArray(value)) return value.length > 0;
  if (isRec(value)) return Object.keys(value).length > 0;
  return false;
}

function styleLoses(style: unknown): boolean {
  if (!isRec(style)) return false;
  for (const [key, value] of Object.entries(style)) {
    if (value === null || value === undefined) continue;
    if (!PLAIN_STYLE_KEYS.has(key)) return true;
    if (key === 'numFormat' && LOSSY_NUMBER_FORMATS.has(String(value))) return true;
  }
  return false;
}

// Cells are stored either as [row, col, record] triples or as a map of "row:col" keys.
function cellRecords(cells: unknown): Iterable<unknown> {
  if (Array.isArray(cells)) return cells.map((c) => (Array.isArray(c) ? c[2] : c));
  if (isRec(cells)) return Object.values(cells);
  return [];
}

export function xlsxWouldLose(workbook: unknown): boolean {
  if (!isRec(workbook)) return false;
  const sheets = Array.isArray(workbook['sheets']) ? workbook['sheets'] : [];
  for (const sheet of sheets) {
    if (!isRec(sheet)) continue;
    if (SHEET_LISTS.some((key) => nonEmpty(sheet[key]))) return true;
    if (sheet['protected'] === true || isRec(sheet['protection']) && sheet['protection']['enabled'] === true) return true;
    if (isRec(sheet['autoFilter'])) return true;
    for (const cell of cellRecords(sheet['cells'])) {
      if (isRec(cell) && styleLoses(cell['s'] ?? cell['style'])) return true;
    }
  }
  return false;
}
