// The Layout tab's page controls: margins, orientation, size, print area, breaks, titles, page
// setup and the scale-to-fit fields (width, height, scale, gridlines, headings), each changing
// one field of the active sheet's layout as one history entry.
import { t } from '../../../ui/texts';
import type { RibbonAction, RibbonMenuItem, SheetsApp } from '../feature';
import { MARGIN_PRESETS, PAPER_SIZES, rangeText, readLayout, type PageLayout } from './page-layout';
import { showPageSetup } from './page-setup-dialog';
import { countWord } from './print-texts';

function layoutOf(app: SheetsApp): PageLayout {
  return readLayout(app.session.model.sheetById(app.session.selection.sheetId) as Record<string, unknown> | null);
}

export function quickPageLayoutPatch(app: SheetsApp, patch: Partial<PageLayout>, label: string): boolean {
  return app.dispatch({ type: 'setPageLayout', sheet: app.session.selection.sheetId, patch, label }).ok;
}

const sameMargins = (a: PageLayout['margins'], b: PageLayout['margins']): boolean =>
  a.left === b.left && a.right === b.right && a.top === b.top && a.bottom === b.bottom && a.header === b.header && a.footer === b.footer;

const MARGIN_MENU: readonly RibbonMenuItem[] = [
  ...(['normal', 'wide', 'narrow'] as const).map(
    (preset): RibbonMenuItem => ({
      id: `print-margins-${preset}`,
      textKey: `print.margins${preset[0]!.toUpperCase()}${preset.slice(1)}`,
      fallback: preset[0]!.toUpperCase() + preset.slice(1),
      checked: (app) => sameMargins(layoutOf(app).margins, MARGIN_PRESETS[preset]),
      run: (app) => void quickPageLayoutPatch(app, { margins: { ...MARGIN_PRESETS[preset] } }, 'Page margins'),
    }),
  ),
  { id: 'print-margins-custom', textKey: 'print.customMargins', fallback: 'Custom Margins…', run: (app) => showPageSetup(app, 'margins') },
];

const ORIENTATION_MENU: readonly RibbonMenuItem[] = (['portrait', 'landscape'] as const).map((o) => ({
  id: `print-orientation-${o}`,
  textKey: `print.${o}`,
  fallback: o === 'portrait' ? 'Portrait' : 'Landscape',
  checked: (app) => layoutOf(app).orientation === o,
  run: (app) => void quickPageLayoutPatch(app, { orientation: o }, 'Page orientation'),
}));

const SIZE_MENU: readonly RibbonMenuItem[] = PAPER_SIZES.map((p) => ({
  id: `print-size-${p}`,
  textKey: `print.paper.${p}`,
  fallback: p,
  checked: (app) => layoutOf(app).paperSize === p,
  run: (app) => void quickPageLayoutPatch(app, { paperSize: p }, 'Paper size'),
}));

export function setPrintArea(app: SheetsApp): void {
  const selection = app.session.selection;
  const ranges = [selection.range, ...(selection.extra ?? [])].map((r) => ({ minRow: r.minRow, maxRow: r.maxRow, minCol: r.minCol, maxCol: r.maxCol }));
  if (quickPageLayoutPatch(app, { printAreas: ranges.slice(0, 32) }, 'Set print area')) {
    app.toast(`${t('print.areaShown', 'Print area')}: ${ranges.map(rangeText).join(', ')}`);
  }
}

export function clearPrintArea(app: SheetsApp): void {
  if (quickPageLayoutPatch(app, { printAreas: [] }, 'Clear print area')) app.toast(t('print.areaCleared', 'Print area cleared.'));
}

export function addPageBreak(app: SheetsApp, axis: 'row' | 'col'): void {
  const { row, col } = app.session.selection.active;
  const index = axis === 'row' ? row : col;
  if (index === 0) {
    app.toast(axis === 'row' ? t('print.breakFirstRow', 'A break cannot be added before the first row.') : t('print.breakFirstCol', 'A break cannot be added before the first column.'), 'error');
    return;
  }
  const layout = layoutOf(app);
  const current = axis === 'row' ? layout.rowBreaks : layout.colBreaks;
  if (current.includes(index)) return;
  const next = [...current, index].sort((a, b) => a - b);
  quickPageLayoutPatch(app, axis === 'row' ? { rowBreaks: next } : { colBreaks: next }, 'Insert page break');
}

export function clearPageBreaks(app: SheetsApp): void {
  const layout = layoutOf(app);
  if (!layout.rowBreaks.length && !layout.colBreaks.length) return;
  quickPageLayoutPatch(app, { rowBreaks: [], colBreaks: [] }, 'Reset page breaks');
}

const AREA_MENU: readonly RibbonMenuItem[] = [
  { id: 'print-area-set', textKey: 'print.setArea', fallback: 'Set Print Area', run: setPrintArea },
  { id: 'print-area-clear', textKey: 'print.clearArea', fallback: 'Clear Print Area', enabled: (app) => layoutOf(app).printAreas.length > 0, run: clearPrintArea },
];

const BREAK_MENU: readonly RibbonMenuItem[] = [
  { id: 'print-break-row', textKey: 'print.insertRowBreak', fallback: 'Insert Page Break', run: (app) => addPageBreak(app, 'row') },
  { id: 'print-break-col', textKey: 'print.insertColBreak', fallback: 'Insert Column Break', run: (app) => addPageBreak(app, 'col') },
  {
    id: 'print-break-reset',
    textKey: 'print.resetBreaks',
    fallback: 'Reset All Page Breaks',
    enabled: (app) => layoutOf(app).rowBreaks.length + layoutOf(app).colBreaks.length > 0,
    run: clearPageBreaks,
  },
];

const setup = (id: string, textKey: string, fallback: string, icon: string, extra: Partial<RibbonAction>): RibbonAction => ({
  id,
  tab: 'pageLayout',
  group: 'page-setup',
  groupTextKey: 'print.groupPageSetup',
  groupFallback: 'Page Setup',
  textKey,
  fallback,
  icon,
  run: () => undefined,
  ...extra,
});

// A ribbon field with its caption before it.
function labelled(app: SheetsApp, select: HTMLSelectElement): HTMLElement {
  const wrap = app.doc.createElement('label');
  wrap.className = 'tavro-print-field';
  Object.assign(wrap.style, { display: 'inline-flex', alignItems: 'center', gap: '6px' });
  const caption = app.doc.createElement('span');
  caption.className = 'tavro-print-field-caption';
  Object.assign(caption.style, { minWidth: '3.5em' });
  wrap.append(caption, select);
  return wrap;
}

function fillOptions(app: SheetsApp, select: HTMLSelectElement, options: readonly [string, string][]): void {
  select.replaceChildren(
    ...options.map(([v, label]) => {
      const o = app.doc.createElement('option');
      o.value = v;
      o.textContent = label;
      return o;
    }),
  );
}

function relabel(element: HTMLElement, text: string): void {
  const caption = element.querySelector('.tavro-print-field-caption');
  if (caption) caption.textContent = text;
}

// A page count field of the scale group: "Auto" (0) or 1..9 pages.
function fitField(axis: 'width' | 'height'): RibbonAction {
  const key = axis === 'width' ? 'fitToWidth' : 'fitToHeight';
  const textKey = axis === 'width' ? 'print.fitWidth' : 'print.fitHeight';
  const fallback = axis === 'width' ? 'Width' : 'Height';
  return {
    id: `print-fit-${axis}`,
    tab: 'pageLayout',
    group: 'print-scale',
    groupTextKey: 'print.groupScale',
    groupFallback: 'Scale to Fit',
    textKey,
    fallback,
    run: () => undefined,
    render(app) {
      const select = app.doc.createElement('select');
      select.className = `ribbon-field tavro-print-fit-${axis}`;
      const wrap = labelled(app, select);
      select.addEventListener('change', () => {
        const pages = Number(select.value);
        const layout = layoutOf(app);
        const other = axis === 'width' ? layout.fitToHeight : layout.fitToWidth;
        // Fitting is on while either count is above 0.
        quickPageLayoutPatch(app, { [key]: pages, fitToPage: pages > 0 || other > 0 } as Partial<PageLayout>, 'Fit to pages');
      });
      return wrap;
    },
    sync(app, element) {
      const select = element.querySelector('select');
      if (!select) return;
      relabel(element, t(textKey, fallback));
      const layout = layoutOf(app);
      const value = layout.fitToPage ? layout[key] : 0;
      const options: [string, string][] = [['0', t('print.auto', 'Auto')]];
      for (let n = 1; n <= 9; n++) options.push([String(n), countWord(n, 'page')]);
      if (value > 9) options.push([String(value), countWord(value, 'page')]);
      fillOptions(app, select, options);
      select.value = String(value);
      select.setAttribute('aria-label', t(textKey, fallback));
      select.title = t(textKey, fallback);
    },
  };
}

const SCALE_PRESETS = [25, 50, 75, 100, 125, 150, 200, 400];

const scaleField: RibbonAction = {
  id: 'print-scale',
  tab: 'pageLayout',
  group: 'print-scale',
  textKey: 'print.scale',
  fallback: 'Scale',
  run: () => undefined,
  render(app) {
    const select = app.doc.createElement('select');
    select.className = 'ribbon-field tavro-print-scale';
    const wrap = labelled(app, select);
    select.addEventListener('change', () => {
      const scale = Number(select.value);
      if (scale > 0) quickPageLayoutPatch(app, { scale, fitToPage: false }, 'Page scale');
    });
    return wrap;
  },
  sync(app, element) {
    const select = element.querySelector('select');
    if (!select) return;
    relabel(element, t('print.scale', 'Scale'));
    const layout = layoutOf(app);
    const options: [string, string][] = [];
    if (layout.fitToPage) options.push(['auto', t('print.auto', 'Auto')]);
    const presets = SCALE_PRESETS.includes(layout.scale) ? SCALE_PRESETS : [...SCALE_PRESETS, layout.scale].sort((a, b) => a - b);
    for (const p of presets) options.push([String(p), `${p} %`]);
    fillOptions(app, select, options);
    select.value = layout.fitToPage ? 'auto' : String(layout.scale);
    select.setAttribute('aria-label', t('print.scale', 'Scale'));
    select.title = t('print.scale', 'Scale');
  },
};

const toggle = (id: string, field: 'printGridlines' | 'printHeadings', textKey: string, fallback: string, icon: string, label: string): RibbonAction => ({
  id,
  tab: 'pageLayout',
  group: 'print-scale',
  textKey,
  fallback,
  icon,
  size: 'small',
  pressed: (app) => layoutOf(app)[field],
  run: (app) => void quickPageLayoutPatch(app, { [field]: !layoutOf(app)[field] } as Partial<PageLayout>, label),
});

export const LAYOUT_ACTIONS: readonly RibbonAction[] = [
  setup('print-margins', 'print.margins', 'Margins', 'panel-top', { kind: 'menu', menu: () => MARGIN_MENU, size: 'large' }),
  setup('print-orientation', 'print.orientation', 'Orientation', 'rectangle-vertical', { kind: 'menu', menu: () => ORIENTATION_MENU, size: 'large' }),
  setup('print-size', 'print.size', 'Size', 'file', { kind: 'menu', menu: () => SIZE_MENU, size: 'large' }),
  setup('print-area', 'print.printArea', 'Print Area', 'scan', { kind: 'menu', menu: () => AREA_MENU, size: 'large' }),
  setup('print-breaks', 'print.breaks', 'Breaks', 'separator-horizontal', { kind: 'menu', menu: () => BREAK_MENU, size: 'large' }),
  setup('print-titles', 'print.titles', 'Print Titles', 'heading-1', { size: 'large', run: (app) => showPageSetup(app, 'sheet') }),
  setup('print-page-setup', 'print.pageSetup', 'Page Setup', 'settings-2', { size: 'large', run: (app) => showPageSetup(app, 'page') }),
  fitField('width'),
  fitField('height'),
  scaleField,
  toggle('print-gridlines', 'printGridlines', 'print.gridlines', 'Print Gridlines', 'grid-3x3', 'Print gridlines'),
  toggle('print-headings', 'printHeadings', 'print.headings', 'Print Headings', 'ruler', 'Print headings'),
];
