// The Page Setup dialog: tabs Page, Margins, Header/Footer and Sheet over one sheet's layout.
// Apply checks every field, shows the first problem next to its field (switching to its tab)
// and records one "Page Setup" entry.
import { createDialog } from '../../../ui/kit/dialog';
import { button } from '../../../ui/kit/dom';
import { t } from '../../../ui/texts';
import type { SheetsApp } from '../feature';
import { checkbox as kitCheckbox, selectInput } from '../menus/small-dialog';
import {
  crampedMargin,
  PAPER_SIZES,
  parseAreas,
  parseRepeatCols,
  parseRepeatRows,
  rangeText,
  readLayout,
  repeatColsText,
  repeatRowsText,
  type Margins,
  type PageLayout,
} from './page-layout';

type TabId = 'page' | 'margins' | 'headerFooter' | 'sheet';

const MARGIN_KEYS: readonly (keyof Margins)[] = ['top', 'bottom', 'left', 'right', 'header', 'footer'];
const CM_PER_INCH = 2.54;

function measurementUnit(win: Window): 'in' | 'cm' {
  const settings = Reflect.get(win, 'TavroSettings') as { measurementUnit?: () => string } | undefined;
  try {
    return settings?.measurementUnit?.() === 'cm' ? 'cm' : 'in';
  } catch {
    return 'in';
  }
}

function shown(inches: number, unit: 'in' | 'cm'): string {
  const v = unit === 'cm' ? inches * CM_PER_INCH : inches;
  return String(Math.round(v * 100) / 100);
}

export function showPageSetup(app: SheetsApp, startTab: TabId = 'page'): void {
  const doc = app.doc;
  const sheetId = app.session.selection.sheetId;
  const layout = readLayout(app.session.model.sheetById(sheetId) as Record<string, unknown> | null);
  const unit = measurementUnit(app.win);
  const panels = new Map<TabId, HTMLElement>();
  const tabs = new Map<TabId, HTMLButtonElement>();
  let error: HTMLParagraphElement | null = null;

  const select = (tab: TabId): void => {
    for (const [id, panel] of panels) panel.hidden = id !== tab;
    for (const [id, b] of tabs) b.setAttribute('aria-selected', String(id === tab));
  };
  const fail = (tab: TabId, field: HTMLElement, message: string): false => {
    select(tab);
    if (error) error.textContent = message;
    field.focus();
    return false;
  };

  const input = (value: string, type = 'text'): HTMLInputElement => {
    const i = doc.createElement('input');
    i.type = type;
    i.value = value;
    return i;
  };
  const checkbox = (checked: boolean): HTMLInputElement => kitCheckbox(doc, checked);
  const choice = (options: [string, string][], value: string): HTMLSelectElement => selectInput(doc, options, value);
  const field = (panel: HTMLElement, label: string, control: HTMLElement, name: string): void => {
    const wrap = doc.createElement('label');
    wrap.className = 'tavro-tool-field';
    const text = doc.createElement('span');
    text.textContent = label;
    control.dataset['field'] = name;
    wrap.append(text, control);
    panel.append(wrap);
  };

  // Page
  const orientation = choice(
    [
      ['portrait', t('print.portrait', 'Portrait')],
      ['landscape', t('print.landscape', 'Landscape')],
    ],
    layout.orientation,
  );
  const paper = choice(
    PAPER_SIZES.map((p) => [p, p]),
    layout.paperSize,
  );
  const fitOn = checkbox(layout.fitToPage);
  const scale = input(String(layout.scale), 'number');
  scale.min = '10';
  scale.max = '400';
  const fitWidth = input(String(layout.fitToWidth), 'number');
  const fitHeight = input(String(layout.fitToHeight), 'number');
  fitWidth.min = fitHeight.min = '0';
  fitWidth.max = fitHeight.max = '100';
  // Margins
  const margins = new Map<keyof Margins, { input: HTMLInputElement; initial: string }>();
  const centerH = checkbox(layout.centerHorizontal);
  const centerV = checkbox(layout.centerVertical);
  // Header/Footer
  const bands = {
    header: { left: input(layout.header.left), center: input(layout.header.center), right: input(layout.header.right) },
    footer: { left: input(layout.footer.left), center: input(layout.footer.center), right: input(layout.footer.right) },
  };
  // Sheet
  const areas = input(layout.printAreas.map(rangeText).join(', '));
  const repeatRows = input(repeatRowsText(layout.repeatRows));
  const repeatCols = input(repeatColsText(layout.repeatCols));
  const order = choice(
    [
      ['downThenOver', t('print.downThenOver', 'Down, then over')],
      ['overThenDown', t('print.overThenDown', 'Over, then down')],
    ],
    layout.pageOrder,
  );
  const gridlines = checkbox(layout.printGridlines);
  const headings = checkbox(layout.printHeadings);

  const apply = (): boolean => {
    const patch: Partial<PageLayout> = {};
    const s = Number(scale.value);
    if (!Number.isFinite(s)) return fail('page', scale, t('print.scalePercent', 'Adjust to (%)'));
    const fw = Math.round(Number(fitWidth.value));
    const fh = Math.round(Number(fitHeight.value));
    patch.orientation = orientation.value === 'landscape' ? 'landscape' : 'portrait';
    patch.paperSize = PAPER_SIZES.find((p) => p === paper.value) ?? 'A4';
    patch.scale = Math.min(400, Math.max(10, Math.round(s)));
    patch.fitToPage = fitOn.checked;
    patch.fitToWidth = Number.isFinite(fw) ? Math.min(100, Math.max(0, fw)) : layout.fitToWidth;
    patch.fitToHeight = Number.isFinite(fh) ? Math.min(100, Math.max(0, fh)) : layout.fitToHeight;
    const m: Margins = { ...layout.margins };
    for (const key of MARGIN_KEYS) {
      const entry = margins.get(key);
      if (!entry || entry.input.value.trim() === entry.initial) continue;
      const v = Number(entry.input.value.replace(',', '.'));
      if (!Number.isFinite(v)) return fail('margins', entry.input, t('print.marginsNoRoom', 'Margins must leave room for content on the selected paper.'));
      m[key] = Math.min(10, Math.max(0, unit === 'cm' ? v / CM_PER_INCH : v));
    }
    patch.margins = m;
    const cramped = crampedMargin({ paperSize: patch.paperSize, orientation: patch.orientation, margins: m });
    if (cramped) {
      const offending = margins.get(cramped)?.input;
      if (offending) return fail('margins', offending, t('print.marginsNoRoom', 'Margins must leave room for content on the selected paper.'));
    }
    patch.centerHorizontal = centerH.checked;
    patch.centerVertical = centerV.checked;
    patch.header = { left: bands.header.left.value.slice(0, 255), center: bands.header.center.value.slice(0, 255), right: bands.header.right.value.slice(0, 255) };
    patch.footer = { left: bands.footer.left.value.slice(0, 255), center: bands.footer.center.value.slice(0, 255), right: bands.footer.right.value.slice(0, 255) };
    const parsedAreas = parseAreas(areas.value);
    if (!parsedAreas) return fail('sheet', areas, t('print.invalidArea', 'Invalid print area. Use e.g. A1:H40, J1:M20.'));
    patch.printAreas = parsedAreas;
    const rows = parseRepeatRows(repeatRows.value);
    if (rows === null) return fail('sheet', repeatRows, t('print.invalidRows', 'Enter repeat rows as 1:2.'));
    patch.repeatRows = rows === 'none' ? null : rows;
    const cols = parseRepeatCols(repeatCols.value);
    if (cols === null) return fail('sheet', repeatCols, t('print.invalidCols', 'Enter repeat columns as A:B.'));
    patch.repeatCols = cols === 'none' ? null : cols;
    patch.pageOrder = order.value === 'overThenDown' ? 'overThenDown' : 'downThenOver';
    patch.printGridlines = gridlines.checked;
    patch.printHeadings = headings.checked;
    const outcome = app.dispatch({ type: 'setPageLayout', sheet: sheetId, patch, label: 'Page Setup' });
    return outcome.ok || !outcome.reason;
  };

  const dialog = createDialog({
    document: doc,
    title: t('print.pageSetup', 'Page Setup'),
    cardClass: 'tavro-tool-dialog tavro-page-setup',
    labels: { cancel: t('dialog.cancel', 'Cancel'), apply: t('tools.ok', 'OK'), close: t('dialog.close', 'Close') },
    onApply: apply,
  });
  const tabRow = doc.createElement('div');
  tabRow.setAttribute('role', 'tablist');
  Object.assign(tabRow.style, { display: 'flex', gap: '4px', marginBottom: '8px' });
  dialog.body.append(tabRow);
  const names: [TabId, string][] = [
    ['page', t('print.tabPage', 'Page')],
    ['margins', t('print.tabMargins', 'Margins')],
    ['headerFooter', t('print.tabHeaderFooter', 'Header/Footer')],
    ['sheet', t('print.tabSheet', 'Sheet')],
  ];
  for (const [id, label] of names) {
    const b = button(doc, label, 'tavro-ui-button tavro-page-setup-tab', { role: 'tab', 'data-tab': id });
    b.addEventListener('click', () => select(id));
    tabRow.append(b);
    tabs.set(id, b);
    const panel = doc.createElement('div');
    panel.setAttribute('role', 'tabpanel');
    panel.dataset['panel'] = id;
    panels.set(id, panel);
    dialog.body.append(panel);
  }
  const page = panels.get('page')!;
  field(page, t('print.orientation', 'Orientation'), orientation, 'orientation');
  field(page, t('print.paper', 'Paper size'), paper, 'paperSize');
  field(page, t('print.scalePercent', 'Adjust to (%)'), scale, 'scale');
  field(page, t('print.fitTo', 'Fit to pages'), fitOn, 'fitToPage');
  field(page, t('print.pagesWide', 'Pages wide'), fitWidth, 'fitToWidth');
  field(page, t('print.pagesTall', 'Pages tall'), fitHeight, 'fitToHeight');
  const marginPanel = panels.get('margins')!;
  const marginNames: Record<keyof Margins, string> = {
    top: t('print.top', 'Top'),
    bottom: t('print.bottom', 'Bottom'),
    left: t('print.left', 'Left'),
    right: t('print.right', 'Right'),
    header: t('print.headerMargin', 'Header'),
    footer: t('print.footerMargin', 'Footer'),
  };
  const unitText = unit === 'cm' ? t('print.unitCm', 'cm') : t('print.unitIn', 'in');
  for (const key of MARGIN_KEYS) {
    const initial = shown(layout.margins[key], unit);
    const i = input(initial, 'number');
    i.step = '0.01';
    i.min = '0';
    margins.set(key, { input: i, initial });
    field(marginPanel, `${marginNames[key]} (${unitText})`, i, `margin-${key}`);
  }
  field(marginPanel, t('print.centerHorizontal', 'Center horizontally'), centerH, 'centerHorizontal');
  field(marginPanel, t('print.centerVertical', 'Center vertically'), centerV, 'centerVertical');
  const hf = panels.get('headerFooter')!;
  field(hf, t('print.headerLeft', 'Header left'), bands.header.left, 'header-left');
  field(hf, t('print.headerCenter', 'Header center'), bands.header.center, 'header-center');
  field(hf, t('print.headerRight', 'Header right'), bands.header.right, 'header-right');
  field(hf, t('print.footerLeft', 'Footer left'), bands.footer.left, 'footer-left');
  field(hf, t('print.footerCenter', 'Footer center'), bands.footer.center, 'footer-center');
  field(hf, t('print.footerRight', 'Footer right'), bands.footer.right, 'footer-right');
  for (const i of [...Object.values(bands.header), ...Object.values(bands.footer)]) i.maxLength = 255;
  const hint = doc.createElement('p');
  hint.className = 'tavro-tool-hint';
  hint.textContent = t('print.codesHint', 'Codes: &P page, &N pages, &A sheet, &F title, &D date, &T time, && an ampersand.');
  hf.append(hint);
  const sheetPanel = panels.get('sheet')!;
  field(sheetPanel, t('print.areaField', 'Print area'), areas, 'printArea');
  field(sheetPanel, t('print.repeatRows', 'Rows to repeat at top'), repeatRows, 'repeatRows');
  field(sheetPanel, t('print.repeatCols', 'Columns to repeat at left'), repeatCols, 'repeatCols');
  field(sheetPanel, t('print.pageOrder', 'Page order'), order, 'pageOrder');
  field(sheetPanel, t('print.gridlines', 'Print Gridlines'), gridlines, 'printGridlines');
  field(sheetPanel, t('print.headings', 'Print Headings'), headings, 'printHeadings');
  error = doc.createElement('p');
  error.className = 'tavro-tool-error';
  error.setAttribute('role', 'alert');
  dialog.footer.prepend(error);
  select(startTab);
}
