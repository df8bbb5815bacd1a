// The chart dialog's form: its fields by element id, written from a chart record and read back
// into a raw record, and shown or hidden by the chosen type's capabilities. Every text is set
// through text nodes or form values, never as markup.
import type { ChartsService } from '../../../engine/charts';
import type { JsonRecord } from '../../../engine/workbook-model';
import { t } from '../../../ui/texts';
import { typeName } from './chart-render';
import { CHART_TYPES } from '../../../charts/index';
import { selectOf, type Choice } from './form-controls';

export const FONTS = ['Inter', 'Calibri', 'Arial', 'Aptos', 'Cambria', 'Georgia', 'Times New Roman', 'Verdana', 'Trebuchet MS', 'Courier New'];

type Option = Choice;

export interface ChartForm {
  root: HTMLElement;
  panels: Record<'basic' | 'design' | 'advanced', HTMLElement>;
  tabs: HTMLElement;
  preview: HTMLCanvasElement;
  error: HTMLElement;
  series: HTMLElement;
  field<T extends HTMLElement = HTMLInputElement>(id: string): T | null;
}

function make<K extends keyof HTMLElementTagNameMap>(doc: Document, tag: K, props: { className?: string; text?: string; id?: string } = {}): HTMLElementTagNameMap[K] {
  const node = doc.createElement(tag);
  if (props.className) node.className = props.className;
  if (props.text !== undefined) node.textContent = props.text;
  if (props.id) node.id = props.id;
  return node;
}

export function buildChartForm(doc: Document): ChartForm {
  const root = make(doc, 'div', { className: 'chart-form' });
  const fields = new Map<string, HTMLElement>();
  const wrap = (id: string, label: string, control: HTMLElement, check = false): HTMLElement => {
    const w = make(doc, 'label', { className: check ? 'chart-field check' : 'chart-field', id: `${id}Wrap` });
    control.id = id;
    fields.set(id, control);
    const text = make(doc, 'span', { text: label, id: `${id}Label` });
    if (check) w.append(control, text);
    else w.append(text, control);
    return w;
  };
  const input = (id: string, label: string, type = 'text', attrs: Record<string, string> = {}): HTMLElement => {
    const i = make(doc, 'input');
    i.type = type;
    for (const [k, v] of Object.entries(attrs)) i.setAttribute(k, v);
    return wrap(id, label, i, type === 'checkbox');
  };
  const select = (id: string, label: string, options: Option[]): HTMLElement => wrap(id, label, selectOf(doc, options, options[0]?.[0] ?? ''));
  const number = (id: string, label: string, min: number, max: number, step = 1, placeholder = ''): HTMLElement =>
    input(id, label, 'number', { min: String(min), max: String(max), step: String(step), ...(placeholder ? { placeholder } : {}) });
  const grid = (children: HTMLElement[], three = false): HTMLElement => {
    const g = make(doc, 'div', { className: three ? 'chart-dialog-grid three' : 'chart-dialog-grid' });
    g.append(...children);
    return g;
  };
  const section = (id: string, title: string, children: HTMLElement[]): HTMLElement => {
    const s = make(doc, 'section', { className: 'chart-section', id });
    s.append(make(doc, 'h3', { text: title }), ...children);
    return s;
  };
  const fonts: Option[] = FONTS.map((f) => [f, f]);
  const auto = t('charts.auto', 'Auto');

  // Basic.
  const basic = make(doc, 'div', { className: 'chart-panel' });
  basic.dataset['chartPanel'] = 'basic';
  const switchButton = make(doc, 'button', { className: 'tavro-ui-button', text: t('charts.switch', 'Switch Row/Column'), id: 'chartSwitchData' });
  switchButton.type = 'button';
  fields.set('chartSwitchData', switchButton);
  for (const [id, value] of [['chartDataOrientation', 'columns'], ['chartScatterSwapAxes', 'false']] as const) {
    const hidden = make(doc, 'input', { id });
    hidden.type = 'hidden';
    hidden.value = value;
    fields.set(id, hidden);
    basic.append(hidden);
  }
  const rangeWrap = input('chartRange', t('charts.range', 'Data Range'));
  fields.get('chartRange')?.setAttribute('spellcheck', 'false');
  basic.append(
    grid([
      rangeWrap,
      (() => {
        const w = make(doc, 'div', { className: 'chart-field' });
        w.append(switchButton);
        return w;
      })(),
      select('chartType', t('charts.chartType', 'Chart Type'), CHART_TYPES.map((type) => [type, typeName(type)])),
      input('chartTitle', t('charts.title', 'Title'), 'text', { maxlength: '160' }),
      select('chartLegendPosition', t('charts.legend', 'Legend'), [
        ['none', t('charts.none', 'None')],
        ['right', t('charts.right', 'Right')],
        ['left', t('charts.left', 'Left')],
        ['top', t('charts.top', 'Top')],
        ['bottom', t('charts.bottom', 'Bottom')],
      ]),
      select('chartStyleId', t('charts.style', 'Chart style'), Array.from({ length: 48 }, (_, i): Option => [String(i + 1), `${t('charts.styleWord', 'Style')} ${i + 1}`])),
      select('chartDataLabelMode', t('charts.dataLabels', 'Data labels'), [
        ['none', t('charts.none', 'None')],
        ['value', t('charts.values', 'Values')],
        ['percentage', t('charts.percentage', 'Percentage')],
        ['category', t('charts.categories', 'Categories')],
      ]),
    ]),
    grid(
      [
        input('chartFirstRowHeaders', t('charts.firstRowHeaders', 'First row as series names'), 'checkbox'),
        input('chartFirstColLabels', t('charts.firstColLabels', 'First column as category labels'), 'checkbox'),
        input('chartShowGridlines', t('charts.gridlines', 'Show major gridlines'), 'checkbox'),
      ],
      true,
    ),
  );
  const preview = make(doc, 'canvas', { className: 'chart-preview', id: 'chartPreviewCanvas' });
  preview.setAttribute('role', 'img');
  basic.append(preview);

  // Design.
  const design = make(doc, 'div', { className: 'chart-panel' });
  design.dataset['chartPanel'] = 'design';
  const seriesHost = make(doc, 'div', { id: 'chartSeriesColors' });
  design.append(
    section('chartTitleDesign', t('charts.titleDesign', 'Title'), [
      grid(
        [
          select('chartTitleFontFamily', t('charts.font', 'Font'), fonts),
          number('chartTitleFontSize', t('charts.size', 'Size'), 8, 72),
          select('chartTitleFontStyle', t('charts.fontStyle', 'Style'), [
            ['regular', t('charts.regular', 'Regular')],
            ['bold', t('charts.bold', 'Bold')],
            ['italic', t('charts.italic', 'Italic')],
            ['boldItalic', t('charts.boldItalic', 'Bold Italic')],
          ]),
          input('chartTitleColor', t('charts.color', 'Color'), 'color'),
          select('chartTitleAlign', t('charts.align', 'Alignment'), [
            ['left', t('charts.alignLeft', 'Left')],
            ['center', t('charts.alignCenter', 'Center')],
            ['right', t('charts.alignRight', 'Right')],
          ]),
        ],
        true,
      ),
    ]),
    section('chartLabelsDesign', t('charts.labelsDesign', 'Labels'), [
      grid([select('chartLabelFontFamily', t('charts.font', 'Font'), fonts), number('chartLabelFontSize', t('charts.size', 'Size'), 6, 48), input('chartLabelColor', t('charts.color', 'Color'), 'color')], true),
    ]),
    section('chartLegendDesign', t('charts.legendDesign', 'Legend'), [
      grid([select('chartLegendFontFamily', t('charts.font', 'Font'), fonts), number('chartLegendFontSize', t('charts.size', 'Size'), 6, 48), input('chartLegendColor', t('charts.color', 'Color'), 'color')], true),
    ]),
    section('chartAreaDesign', t('charts.areaDesign', 'Chart Area'), [
      grid(
        [
          input('chartBackground', t('charts.background', 'Background'), 'color'),
          input('chartBorderColor', t('charts.borderColor', 'Border color'), 'color'),
          number('chartBorderWidth', t('charts.borderWidth', 'Border width'), 0, 12, 0.5),
          number('chartBorderRadius', t('charts.borderRadius', 'Border radius'), 0, 64),
          number('chartPadding', t('charts.padding', 'Padding'), 0, 64),
        ],
        true,
      ),
    ]),
    section('chartSeriesColorsSection', t('charts.seriesColors', 'Series colors'), [seriesHost]),
  );

  // Advanced.
  const advanced = make(doc, 'div', { className: 'chart-panel' });
  advanced.dataset['chartPanel'] = 'advanced';
  const limit = (axis: string, label: string): HTMLElement[] => [
    number(`chart${axis}Minimum`, `${label} ${t('charts.minimum', 'minimum')}`, -1e15, 1e15, 0.0001, auto),
    number(`chart${axis}Maximum`, `${label} ${t('charts.maximum', 'maximum')}`, -1e15, 1e15, 0.0001, auto),
    number(`chart${axis}Major`, `${label} ${t('charts.major', 'major unit')}`, 0, 1e15, 0.0001, auto),
    number(`chart${axis}Minor`, `${label} ${t('charts.minor', 'minor unit')}`, 0, 1e15, 0.0001, auto),
  ];
  const autoButton = make(doc, 'button', { className: 'tavro-ui-button', text: t('charts.autoScale', 'Auto scale (reset axes)'), id: 'chartAxisAuto' });
  autoButton.type = 'button';
  autoButton.setAttribute('aria-label', t('charts.autoScaleName', 'Reset axis scales to automatic'));
  fields.set('chartAxisAuto', autoButton);
  advanced.append(
    section('chartAxisTitlesSection', t('charts.axisTitles', 'Axis titles'), [
      grid([
        input('chartXAxisTitle', t('charts.xTitle', 'Horizontal axis title'), 'text', { maxlength: '120' }),
        input('chartYAxisTitle', t('charts.yTitle', 'Vertical axis title'), 'text', { maxlength: '120' }),
        input('chartSecondaryYAxisTitle', t('charts.secondaryTitle', 'Secondary vertical axis title'), 'text', { maxlength: '120' }),
      ]),
    ]),
    section('chartAxisLabelsSection', t('charts.axisLabels', 'Axis labels'), [
      grid([number('chartAxisLabelFontSize', t('charts.fontSize', 'Font size'), 6, 32), input('chartAxisLabelColor', t('charts.textColor', 'Text color'), 'color')]),
    ]),
    section('chartAxisScaleSection', t('charts.axisScale', 'Axis scale'), [
      grid([...limit('X', 'X'), ...limit('Y', 'Y'), ...limit('Secondary', t('charts.secondary', 'Secondary'))]),
      grid([
        select('chartAxisTickPosition', t('charts.tickMarks', 'Tick marks'), [
          ['outside', t('charts.outside', 'Outside')],
          ['inside', t('charts.inside', 'Inside')],
          ['cross', t('charts.cross', 'Cross')],
          ['none', t('charts.none', 'None')],
        ]),
        (() => {
          const w = make(doc, 'div', { className: 'chart-field' });
          w.append(autoButton);
          return w;
        })(),
      ]),
    ]),
    section('chartSeriesAppearanceSection', t('charts.seriesAppearance', 'Series and trendlines'), [
      grid([
        number('chartSeriesLineWidth', t('charts.lineWidth', 'Series line width'), 1, 6, 0.5),
        select('chartSeriesLineStyle', t('charts.lineStyle', 'Line style'), [
          ['solid', t('charts.solid', 'Solid')],
          ['dash', t('charts.dashed', 'Dashed')],
          ['dot', t('charts.dotted', 'Dotted')],
        ]),
        number('chartTrendlineOrder', t('charts.order', 'Polynomial order'), 2, 6),
        number('chartTrendlinePeriod', t('charts.period', 'Moving-average period'), 2, 100),
      ]),
    ]),
  );
  const tabs = make(doc, 'div', { className: 'chart-dialog-tabs' });
  tabs.setAttribute('role', 'tablist');
  const panels = { basic, design, advanced };
  for (const [name, text] of [
    ['basic', t('charts.basic', 'Basic')],
    ['design', t('charts.design', 'Design')],
    ['advanced', t('charts.advanced', 'Advanced')],
  ] as const) {
    const b = make(doc, 'button', { text });
    b.type = 'button';
    b.setAttribute('role', 'tab');
    b.dataset['chartTab'] = name;
    b.addEventListener('click', () => showPage(form, name));
    tabs.append(b);
  }
  const error = make(doc, 'div', { className: 'chart-error', id: 'chartError' });
  error.setAttribute('role', 'alert');
  root.append(tabs, basic, design, advanced, error);
  const form: ChartForm = {
    root,
    panels,
    tabs,
    preview,
    error,
    series: seriesHost,
    field: <T extends HTMLElement = HTMLInputElement>(id: string) => (fields.get(id) as T | undefined) ?? null,
  };
  showPage(form, 'basic');
  return form;
}

export function showPage(form: ChartForm, name: 'basic' | 'design' | 'advanced'): void {
  for (const [key, panel] of Object.entries(form.panels)) panel.hidden = key !== name;
  for (const b of form.tabs.querySelectorAll<HTMLButtonElement>('[data-chart-tab]')) b.setAttribute('aria-selected', String(b.dataset['chartTab'] === name));
  // The preview lives on the basic page; it is shown on every page so edits can be seen.
  const preview = form.preview;
  if (preview.parentElement !== form.panels[name]) form.panels[name].append(preview);
}

const DESIGN: [id: string, key: string, kind: 'text' | 'number' | 'color', fallback: string | number][] = [
  ['chartTitleFontFamily', 'titleFontFamily', 'text', 'Inter'],
  ['chartTitleFontSize', 'titleFontSize', 'number', 18],
  ['chartTitleFontStyle', 'titleFontStyle', 'text', 'bold'],
  ['chartTitleColor', 'titleColor', 'color', '#17202a'],
  ['chartTitleAlign', 'titleAlign', 'text', 'center'],
  ['chartLabelFontFamily', 'labelFontFamily', 'text', 'Inter'],
  ['chartLabelFontSize', 'labelFontSize', 'number', 9],
  ['chartLabelColor', 'labelColor', 'color', '#17202a'],
  ['chartLegendFontFamily', 'legendFontFamily', 'text', 'Inter'],
  ['chartLegendFontSize', 'legendFontSize', 'number', 9],
  ['chartLegendColor', 'legendColor', 'color', '#17202a'],
  ['chartBackground', 'chartBackground', 'color', '#ffffff'],
  ['chartBorderColor', 'chartBorderColor', 'color', '#cfd8d3'],
  ['chartBorderWidth', 'chartBorderWidth', 'number', 1],
  ['chartBorderRadius', 'chartBorderRadius', 'number', 8],
  ['chartPadding', 'chartPadding', 'number', 20],
  ['chartAxisLabelFontSize', 'axisLabelFontSize', 'number', 9],
  ['chartAxisLabelColor', 'axisLabelColor', 'color', '#64748b'],
];

const LIMITS: [id: string, key: string][] = [
  ['chartXMinimum', 'xAxisMinimum'],
  ['chartXMaximum', 'xAxisMaximum'],
  ['chartXMajor', 'xAxisMajorUnit'],
  ['chartXMinor', 'xAxisMinorUnit'],
  ['chartYMinimum', 'yAxisMinimum'],
  ['chartYMaximum', 'yAxisMaximum'],
  ['chartYMajor', 'yAxisMajorUnit'],
  ['chartYMinor', 'yAxisMinorUnit'],
  ['chartSecondaryMinimum', 'secondaryAxisMinimum'],
  ['chartSecondaryMaximum', 'secondaryAxisMaximum'],
  ['chartSecondaryMajor', 'secondaryAxisMajorUnit'],
  ['chartSecondaryMinor', 'secondaryAxisMinorUnit'],
];

function setSelect(s: HTMLSelectElement | null, value: string): void {
  if (!s) return;
  // A value the list lacks (an imported font) gets its own option.
  if (![...s.options].some((o) => o.value === value)) {
    const o = s.ownerDocument.createElement('option');
    o.value = value;
    o.textContent = value;
    s.append(o);
  }
  s.value = value;
}

export function writeChartForm(form: ChartForm, charts: ChartsService, raw: JsonRecord, rangeText: string): JsonRecord {
  const chart = charts.normalizeWorksheetChart(raw);
  const f = form.field.bind(form);
  const text = (id: string, value: unknown): void => {
    const el = f<HTMLInputElement>(id);
    if (el) el.value = typeof value === 'string' ? value : '';
  };
  const check = (id: string, value: unknown): void => {
    const el = f<HTMLInputElement>(id);
    if (el) el.checked = Boolean(value);
  };
  text('chartRange', rangeText);
  setSelect(f<HTMLSelectElement>('chartType'), String(chart['type'] ?? 'column'));
  text('chartTitle', chart['title']);
  setSelect(f<HTMLSelectElement>('chartLegendPosition'), chart['showLegend'] === false ? 'none' : String(chart['legendPosition'] ?? 'right'));
  setSelect(f<HTMLSelectElement>('chartStyleId'), String(chart['chartStyleId'] ?? 10));
  setSelect(f<HTMLSelectElement>('chartDataLabelMode'), charts.worksheetDataLabelMode(chart));
  check('chartFirstRowHeaders', chart['firstRowHeaders'] !== false);
  check('chartFirstColLabels', chart['firstColLabels'] !== false);
  check('chartShowGridlines', chart['showGridlines'] !== false);
  text('chartDataOrientation', chart['dataOrientation'] === 'rows' ? 'rows' : 'columns');
  text('chartScatterSwapAxes', chart['scatterSwapAxes'] === true ? 'true' : 'false');
  for (const [id, key, kind, fallback] of DESIGN) {
    const el = f<HTMLInputElement | HTMLSelectElement>(id);
    if (!el) continue;
    const value = chart[key];
    if (kind === 'color') {
      const transparent = value === 'transparent';
      el.dataset['colorValue'] = transparent ? 'transparent' : '';
      el.value = typeof value === 'string' && /^#[0-9a-f]{6}$/i.test(value) ? value : String(fallback);
    } else if (el instanceof HTMLSelectElement) setSelect(el, typeof value === 'string' ? value : String(fallback));
    else el.value = typeof value === 'number' ? String(value) : String(fallback);
  }
  text('chartXAxisTitle', chart['xAxisTitle']);
  text('chartYAxisTitle', chart['yAxisTitle']);
  text('chartSecondaryYAxisTitle', chart['secondaryYAxisTitle']);
  for (const [id, key] of LIMITS) {
    const el = f(id);
    if (el) el.value = typeof chart[key] === 'number' ? String(chart[key]) : '';
  }
  setSelect(f<HTMLSelectElement>('chartAxisTickPosition'), String(chart['axisTickPosition'] ?? 'outside'));
  const lw = f('chartSeriesLineWidth');
  if (lw) lw.value = String(chart['seriesLineWidth'] ?? 2);
  setSelect(f<HTMLSelectElement>('chartSeriesLineStyle'), String(chart['seriesLineStyle'] ?? 'solid'));
  const order = f('chartTrendlineOrder');
  if (order) order.value = String(chart['trendlineOrder'] ?? 2);
  const period = f('chartTrendlinePeriod');
  if (period) period.value = String(chart['trendlinePeriod'] ?? 2);
  return chart;
}

function optionalNumber(el: HTMLInputElement | null): number | null {
  if (!el || el.value.trim() === '') return null;
  const n = Number(el.value);
  return Number.isFinite(n) ? n : null;
}

function clampNumber(el: HTMLInputElement | null, fallback: number, min: number, max: number): number {
  const n = el && el.value.trim() !== '' ? Number(el.value) : NaN;
  return Number.isFinite(n) ? Math.min(max, Math.max(min, n)) : fallback;
}

// The raw record the form describes, over the previous record; the series rows add their lists.
export function readChartForm(form: ChartForm, previous: JsonRecord): JsonRecord {
  const f = form.field.bind(form);
  const value = (id: string): string => f<HTMLInputElement>(id)?.value ?? '';
  const checked = (id: string): boolean => f<HTMLInputElement>(id)?.checked !== false;
  const type = value('chartType') || String(previous['type'] ?? 'column');
  const legend = value('chartLegendPosition') || 'right';
  const out: JsonRecord = { ...previous, type };
  out['firstRowHeaders'] = checked('chartFirstRowHeaders');
  out['firstColLabels'] = type === 'scatter' ? true : checked('chartFirstColLabels');
  out['dataOrientation'] = value('chartDataOrientation') === 'rows' ? 'rows' : 'columns';
  out['scatterSwapAxes'] = value('chartScatterSwapAxes') === 'true';
  out['title'] = value('chartTitle').trim();
  out['xAxisTitle'] = value('chartXAxisTitle').trim();
  out['yAxisTitle'] = value('chartYAxisTitle').trim();
  out['secondaryYAxisTitle'] = value('chartSecondaryYAxisTitle').trim();
  for (const [id, key, kind, fallback] of DESIGN) {
    const el = f<HTMLInputElement>(id);
    if (!el) continue;
    if (kind === 'color') out[key] = el.dataset['colorValue'] === 'transparent' ? 'transparent' : el.value || String(fallback);
    else if (kind === 'number') {
      const n = el.value.trim() === '' ? NaN : Number(el.value);
      out[key] = Number.isFinite(n) && !(key === 'axisLabelFontSize' && n === 0) ? n : Number(fallback);
    } else out[key] = el.value || String(fallback);
  }
  for (const [id, key] of LIMITS) out[key] = optionalNumber(f(id));
  out['axisTickPosition'] = value('chartAxisTickPosition') || 'outside';
  out['trendlineOrder'] = Math.round(clampNumber(f('chartTrendlineOrder'), 2, 2, 6));
  out['trendlinePeriod'] = Math.round(clampNumber(f('chartTrendlinePeriod'), 2, 2, 100));
  out['showLegend'] = legend !== 'none';
  out['legendPosition'] = legend === 'none' ? String(previous['legendPosition'] ?? 'right') : legend;
  const style = Number(value('chartStyleId'));
  out['chartStyleId'] = Number.isFinite(style) && style > 0 ? style : 10;
  const mode = value('chartDataLabelMode') || 'none';
  out['dataLabelMode'] = mode;
  out['showDataLabels'] = mode !== 'none';
  out['showGridlines'] = checked('chartShowGridlines');
  out['seriesLineWidth'] = clampNumber(f('chartSeriesLineWidth'), 2, 1, 6);
  out['seriesLineStyle'] = value('chartSeriesLineStyle') || 'solid';
  // Series rows, in row order. Another style resets every series colour to its palette.
  const styleChanged = out['chartStyleId'] !== (typeof previous['chartStyleId'] === 'number' ? previous['chartStyleId'] : 10);
  const rows = [...form.series.querySelectorAll<HTMLElement>('.chart-series-row')];
  if (styleChanged) {
    out['seriesColors'] = [];
    out['seriesColorRefs'] = [];
  }
  if (rows.length > 0) {
    const prevColors = Array.isArray(previous['seriesColors']) ? previous['seriesColors'] : [];
    const prevRefs = Array.isArray(previous['seriesColorRefs']) ? previous['seriesColorRefs'] : [];
    const pick = (row: HTMLElement, name: string): HTMLInputElement | HTMLSelectElement | null => row.querySelector(`[data-series-field="${name}"]`);
    if (!styleChanged) out['seriesColors'] = rows.map((row) => (pick(row, 'color') as HTMLInputElement | null)?.value ?? '#13875a');
    if (!styleChanged) out['seriesColorRefs'] = rows.map((row, i) => {
      const color = (pick(row, 'color') as HTMLInputElement | null)?.value ?? '';
      const before = prevColors[i];
      return typeof before === 'string' && before.toLowerCase() === color.toLowerCase() ? (prevRefs[i] ?? null) : null;
    });
    out['seriesTypes'] = rows.map((row, i) => pick(row, 'type')?.value ?? (i === 0 ? 'column' : 'line'));
    out['trendlineTypes'] = rows.map((row) => pick(row, 'trendline')?.value ?? 'none');
    out['seriesLineWidths'] = rows.map((row) => {
      const n = Number(pick(row, 'lineWidth')?.value);
      return Number.isFinite(n) && n > 0 ? Math.min(6, Math.max(1, n)) : (out['seriesLineWidth'] as number);
    });
    out['seriesLineStyles'] = rows.map((row) => {
      const v = pick(row, 'lineStyle')?.value;
      return v === 'dash' || v === 'dot' ? v : 'solid';
    });
    out['secondaryAxisSeries'] = rows.flatMap((row, i) => ((pick(row, 'secondary') as HTMLInputElement | null)?.checked ? [i] : []));
  }
  return out;
}

function show(el: HTMLElement | null, on: boolean): void {
  if (!el) return;
  el.classList.toggle('hidden', !on);
  for (const control of el.querySelectorAll<HTMLInputElement | HTMLSelectElement | HTMLButtonElement>('input, select, button')) control.disabled = !on;
}

// Shows the fields the chosen type uses; returns the capability flags.
export function syncChartFormCapabilities(form: ChartForm, charts: ChartsService): Record<string, boolean> {
  const type = form.field<HTMLSelectElement>('chartType')?.value ?? 'column';
  const caps = charts.chartEditorCapabilities(type, 'worksheet');
  const wrap = (id: string): HTMLElement | null => form.root.querySelector(`#${id}Wrap`);
  const section = (id: string): HTMLElement | null => form.root.querySelector(`#${id}`);
  const on = (k: string): boolean => caps[k] === true;
  show(section('chartAxisTitlesSection'), on('axisTitles') || on('secondaryAxis'));
  show(wrap('chartXAxisTitle'), on('axisTitles'));
  show(wrap('chartYAxisTitle'), on('axisTitles'));
  show(wrap('chartSecondaryYAxisTitle'), on('secondaryAxis'));
  for (const part of ['Minimum', 'Maximum', 'Major']) {
    show(wrap(`chartX${part}`), on('numericXAxis'));
    show(wrap(`chartY${part}`), on('numericYAxis'));
    show(wrap(`chartSecondary${part}`), on('secondaryAxis'));
  }
  show(wrap('chartXMinor'), on('numericXAxis') && on('minorUnits'));
  show(wrap('chartYMinor'), on('numericYAxis') && on('minorUnits'));
  show(wrap('chartSecondaryMinor'), on('secondaryAxis'));
  show(section('chartAxisScaleSection'), on('numericXAxis') || on('numericYAxis') || on('secondaryAxis'));
  show(wrap('chartAxisTickPosition'), on('tickPosition'));
  show(wrap('chartShowGridlines'), on('gridlines'));
  const firstCol = form.field('chartFirstColLabels');
  if (firstCol) {
    if (on('firstColumnLabelsLocked')) firstCol.checked = true;
    firstCol.disabled = on('firstColumnLabelsLocked');
  }
  show(wrap('chartSeriesLineWidth'), on('lineAppearance'));
  show(wrap('chartSeriesLineStyle'), on('lineAppearance'));
  show(wrap('chartTrendlineOrder'), on('trendlines'));
  show(wrap('chartTrendlinePeriod'), on('trendlines'));
  show(section('chartSeriesAppearanceSection'), on('lineAppearance') || on('trendlines'));
  const switcher = form.field<HTMLButtonElement>('chartSwitchData');
  if (switcher) switcher.disabled = false;
  return caps;
}
