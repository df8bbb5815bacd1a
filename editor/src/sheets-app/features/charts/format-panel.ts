// The chart format panel: a side panel with four tabs (chart, data, elements, style), each
// change one history entry named after its subject. It rebuilds after every change of the
// chart and keeps its scroll position and focus.
import type { JsonData, JsonRecord, RangeRecord } from '../../../engine/workbook-model';
import { createSidePanel, type SidePanel } from '../../../ui/kit/side-panel';
import { t } from '../../../ui/texts';
import { parseNameBox } from '../../view/name-box';
import type { SheetsApp } from '../feature';
import { rangeText } from './chart-dialog';
import { cellCount } from './chart-insert';
import type { ChartLayer } from './chart-layer';
import { chartsService, stylePalette, typeName } from './chart-render';
import { CHART_TYPES } from '../../../charts/index';
import { MAX_SOURCE_CELLS } from './chart-commands';
import { lineWidthInput, selectOf as makeSelect, type Choice } from './form-controls';

type Tab = 'chart' | 'data' | 'elements' | 'style';
const TABS: Tab[] = ['chart', 'data', 'elements', 'style'];
const COLOR = /^#[0-9a-f]{6}$/i;
const FONT_SIZES = [9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 32];

interface PanelState {
  id: string;
  tab: Tab;
  panel: SidePanel;
  moreStyles: boolean;
}

let state: PanelState | null = null;

export function closeChartFormatPanel(): void {
  state?.panel.close('cancel');
  state = null;
}

function clampSize(v: string): number {
  const n = Number(v);
  return Number.isFinite(n) && v.trim() !== '' ? Math.min(48, Math.max(8, n)) : 11;
}

export function openChartFormatPanel(app: SheetsApp, layer: ChartLayer, id: string, section?: string): void {
  if (!layer.chart(id)) return;
  layer.select(id);
  const tab: Tab = section === 'title' || section === 'axes' || section === 'legend' || section === 'labels' ? 'elements' : section === 'series' ? 'data' : section === 'style' ? 'style' : 'chart';
  if (state && state.id === id && state.panel.open) {
    state.tab = section ? tab : state.tab;
    render(app, layer);
    return;
  }
  state?.panel.close('cancel');
  let unsubscribe: (() => void) | null = null;
  const panel = createSidePanel({
    document: app.doc,
    title: t('charts.format', 'Format chart'),
    panelClass: 'chart-format-panel',
    showFooter: false,
    width: 320,
    labels: { close: t('dialog.close', 'Close') },
    onClose: () => {
      if (state?.panel === panel) state = null;
      unsubscribe?.();
      layer.setPreview(id, null);
    },
  });
  state = { id, tab, panel, moreStyles: false };
  unsubscribe = app.session.events.on('changed', () => {
    if (state && state.panel === panel && panel.open) {
      if (!layer.chart(state.id)) closeChartFormatPanel();
      else render(app, layer);
    }
  });
  render(app, layer);
}

function render(app: SheetsApp, layer: ChartLayer): void {
  const current = state;
  if (!current) return;
  const chart = layer.chart(current.id);
  if (!chart) return;
  const doc = app.doc;
  const body = current.panel.body;
  const scroll = body.scrollTop;
  const focusedId = doc.activeElement instanceof HTMLElement && body.contains(doc.activeElement) ? doc.activeElement.dataset['field'] ?? null : null;
  body.replaceChildren();
  const id = current.id;
  const update = (patch: JsonRecord, label: string): void => {
    app.dispatch({ type: 'updateChart', sheet: layer.sheet, id, patch, label });
  };
  // Tabs move with the arrow keys, Home and End.
  const tabs = doc.createElement('div');
  tabs.className = 'chart-panel-tabs';
  tabs.setAttribute('role', 'tablist');
  const tabNames: Record<Tab, string> = {
    chart: t('charts.tab.chart', 'Chart'),
    data: t('charts.tab.data', 'Data'),
    elements: t('charts.tab.elements', 'Elements'),
    style: t('charts.tab.style', 'Style'),
  };
  for (const name of TABS) {
    const b = doc.createElement('button');
    b.type = 'button';
    b.className = 'tavro-ui-button';
    b.setAttribute('role', 'tab');
    b.setAttribute('aria-selected', String(current.tab === name));
    b.tabIndex = current.tab === name ? 0 : -1;
    b.dataset['field'] = `tab-${name}`;
    b.textContent = tabNames[name];
    b.addEventListener('click', () => {
      current.tab = name;
      render(app, layer);
    });
    b.addEventListener('keydown', (event) => {
      const i = TABS.indexOf(name);
      const next = event.key === 'ArrowRight' ? (i + 1) % 4 : event.key === 'ArrowLeft' ? (i + 3) % 4 : event.key === 'Home' ? 0 : event.key === 'End' ? 3 : -1;
      if (next < 0) return;
      event.preventDefault();
      current.tab = TABS[next] as Tab;
      render(app, layer);
      (body.querySelector(`[data-field="tab-${current.tab}"]`) as HTMLElement | null)?.focus();
    });
    tabs.append(b);
  }
  body.append(tabs);
  const group = (title: string): HTMLElement => {
    const s = doc.createElement('section');
    s.className = 'chart-section';
    const h = doc.createElement('h3');
    h.textContent = title;
    s.append(h);
    body.append(s);
    return s;
  };
  const row = (parent: HTMLElement, label: string, control: HTMLElement, key: string): void => {
    const w = doc.createElement('label');
    w.className = control instanceof HTMLInputElement && control.type === 'checkbox' ? 'chart-field check' : 'chart-field';
    const text = doc.createElement('span');
    text.textContent = label;
    control.dataset['field'] = key;
    if (w.classList.contains('check')) w.append(control, text);
    else w.append(text, control);
    parent.append(w);
  };
  const textInput = (value: string, max: number): HTMLInputElement => {
    const i = doc.createElement('input');
    i.type = 'text';
    i.maxLength = max;
    i.value = value;
    return i;
  };
  const selectOf = (options: Choice[], value: string): HTMLSelectElement => makeSelect(doc, options, value);
  const colorInput = (value: unknown, fallback: string, onCommit: (c: string) => void): HTMLInputElement => {
    const i = doc.createElement('input');
    i.type = 'color';
    i.value = typeof value === 'string' && COLOR.test(value) ? value : fallback;
    i.addEventListener('change', () => {
      if (COLOR.test(i.value)) onCommit(i.value.toLowerCase());
    });
    return i;
  };
  const sizeSelect = (value: unknown, onCommit: (n: number) => void): HTMLSelectElement => {
    const s = selectOf(FONT_SIZES.map((n) => [String(n), `${n} px`]), String(value ?? 11));
    if (!FONT_SIZES.includes(Number(value))) {
      const o = doc.createElement('option');
      o.value = String(value ?? 11);
      o.textContent = `${String(value ?? 11)} px`;
      s.prepend(o);
      s.value = o.value;
    }
    s.addEventListener('change', () => onCommit(clampSize(s.value)));
    return s;
  };
  const message = (parent: HTMLElement): HTMLElement => {
    const m = doc.createElement('div');
    m.className = 'chart-error';
    m.setAttribute('role', 'alert');
    parent.append(m);
    return m;
  };

  if (current.tab === 'chart') {
    const s = group(t('charts.section.chart', 'Chart'));
    const type = selectOf(CHART_TYPES.map((type) => [type, typeName(type)]), String(chart['type'] ?? 'column'));
    type.addEventListener('change', () => update({ type: type.value }, 'Change chart layout'));
    row(s, t('charts.chartType', 'Chart Type'), type, 'type');
    const source = chart['sourceRange'] as unknown as RangeRecord | undefined;
    const range = textInput(source ? rangeText(source) : '', 40);
    const note = message(s);
    range.addEventListener('change', () => {
      const parsed = parseNameBox(range.value.replace(/^.*!/, ''))?.range;
      if (!parsed || cellCount(parsed) < 2) {
        note.textContent = t('charts.atLeastTwo', 'Select at least two cells.');
        return;
      }
      if (cellCount(parsed) > MAX_SOURCE_CELLS) {
        note.textContent = t('charts.tooLarge', 'Charts are limited to 50,000 source cells.');
        return;
      }
      // A range chosen by hand stops following tables, pivots and imported references.
      update({ sourceRange: parsed as unknown as JsonRecord, sourceTableId: null, sourcePivotId: null, seriesSourceRefs: [] }, 'Change chart data range');
    });
    row(s, t('charts.range', 'Data Range'), range, 'range');
    const bg = colorInput(chart['chartBackground'], '#ffffff', (c) => update({ chartBackground: c }, 'Format chart element'));
    row(s, t('charts.background', 'Background'), bg, 'background');
    const border = colorInput(chart['chartBorderColor'], '#cfd8d3', (c) => update({ chartBorderColor: c }, 'Format chart element'));
    row(s, t('charts.borderColor', 'Border color'), border, 'border');
    for (const [key, label] of [
      ['chartBorderWidth', t('charts.borderWidth', 'Border width')],
      ['chartBorderRadius', t('charts.borderRadius', 'Border radius')],
      ['chartPadding', t('charts.padding', 'Padding')],
    ] as const) {
      const n = doc.createElement('input');
      n.type = 'number';
      n.min = '0';
      n.max = '100';
      n.value = String(chart[key] ?? '');
      n.addEventListener('change', () => {
        const v = Number(n.value);
        if (Number.isFinite(v)) update({ [key]: Math.min(100, Math.max(0, v)) }, 'Format chart element');
      });
      row(s, label, n, key);
    }
  } else if (current.tab === 'data') {
    const charts = chartsService(app.win);
    const data = layer.cache.get(layer.sheet, chart).data;
    const s = group(t('charts.section.series', 'Series'));
    const entries = charts ? charts.chartSeriesEditorState(chart, data ?? { categories: [], series: [] }, stylePalette(charts, chart['chartStyleId'])) : [];
    const list = (key: string): JsonData[] => (Array.isArray(chart[key]) ? [...(chart[key] as JsonData[])] : []);
    const setAt = (key: string, index: number, value: JsonData, fill: JsonData): JsonData[] => {
      const l = list(key);
      while (l.length <= index) l.push(fill);
      l[index] = value;
      return l;
    };
    for (const item of entries) {
      const line = doc.createElement('div');
      line.className = 'chart-series-row';
      const name = doc.createElement('span');
      name.className = 'chart-series-name';
      name.textContent = item.label;
      line.append(name);
      const color = colorInput(item.color, item.color, (c) => update({ seriesColors: setAt('seriesColors', item.index, c, null).map((v) => v ?? c), seriesColorRefs: setAt('seriesColorRefs', item.index, null, null) }, 'Format chart series'));
      color.setAttribute('aria-label', `${t('charts.color', 'Color')}: ${item.label}`);
      color.dataset['field'] = `color-${item.index}`;
      line.append(color);
      if (item.typeEditable) {
        const kind = selectOf(
          [
            ['column', t('charts.type.column', 'Column')],
            ['line', t('charts.type.line', 'Line')],
          ],
          item.seriesType,
        );
        kind.setAttribute('aria-label', `${t('charts.seriesType', 'Series type')}: ${item.label}`);
        kind.dataset['field'] = `type-${item.index}`;
        // Types of the series before this one keep their defaults (the first column, the rest lines).
        kind.addEventListener('change', () => {
          const types = entries.map((e) => e.seriesType as JsonData);
          types[item.index] = kind.value;
          update({ seriesTypes: types }, 'Change series axis or type');
        });
        line.append(kind);
      }
      if (item.lineEditable) {
        const width = lineWidthInput(doc, item.lineWidth, `${t('charts.lineWidth', 'Series line width')}: ${item.label}`);
        width.addEventListener('change', () => {
          const v = Number(width.value);
          if (Number.isFinite(v)) update({ seriesLineWidths: setAt('seriesLineWidths', item.index, Math.min(6, Math.max(1, v)), null) }, 'Format chart line');
        });
        line.append(width);
      }
      if (item.trendlineEditable) {
        const trend = selectOf(
          [
            ['none', t('charts.trend.none', 'None')],
            ['linear', t('charts.trend.linear', 'Linear')],
            ['exponential', t('charts.trend.exponential', 'Exponential')],
            ['logarithmic', t('charts.trend.logarithmic', 'Logarithmic')],
            ['polynomial', t('charts.trend.polynomial', 'Polynomial')],
            ['movingAverage', t('charts.trend.movingAverage', 'Moving average')],
          ],
          item.trendline,
        );
        trend.setAttribute('aria-label', `${t('charts.trendline', 'Trendline')}: ${item.label}`);
        trend.addEventListener('change', () => update({ trendlineTypes: setAt('trendlineTypes', item.index, trend.value, 'none') }, 'Change trendline'));
        line.append(trend);
      }
      if (item.secondaryAxisEditable) {
        const box = doc.createElement('input');
        box.type = 'checkbox';
        box.checked = item.secondaryAxis;
        const note = doc.createElement('label');
        note.append(box, doc.createTextNode(t('charts.secondaryAxis', '2nd axis')));
        box.addEventListener('change', () => {
          const set = new Set((list('secondaryAxisSeries') as number[]).filter((n) => typeof n === 'number'));
          if (box.checked) set.add(item.index);
          else set.delete(item.index);
          // At least one series stays on the primary axis.
          if (set.size >= entries.length) {
            box.checked = false;
            app.toast(t('charts.comboPrimary', 'At least one combo series must use the primary axis.'), 'error');
            return;
          }
          update({ secondaryAxisSeries: [...set].sort((a, b) => a - b) }, 'Change series axis or type');
        });
        line.append(note);
      }
      s.append(line);
    }
    // One label edited by hand: series and category, trimmed to 100 characters, empty removes it.
    const p = group(t('charts.section.point', 'Data label'));
    const seriesPick = selectOf(entries.map((e) => [String(e.index), e.label]), '0');
    const categoryPick = selectOf((data?.categories ?? []).slice(0, 10000).map((c, i) => [String(i), c || String(i + 1)]), '0');
    const labelText = textInput('', 100);
    const overrides = (chart['pointLabelOverrides'] ?? {}) as Record<string, string>;
    const refresh = (): void => {
      labelText.value = overrides[`${seriesPick.value}:${categoryPick.value}`] ?? '';
    };
    seriesPick.addEventListener('change', refresh);
    categoryPick.addEventListener('change', refresh);
    refresh();
    labelText.addEventListener('change', () => {
      const key = `${seriesPick.value}:${categoryPick.value}`;
      const next: Record<string, string> = { ...overrides };
      const text = labelText.value.trim().slice(0, 100);
      if (text) next[key] = text;
      else delete next[key];
      update({ pointLabelOverrides: next }, 'Edit individual chart label');
    });
    row(p, t('charts.series', 'Series'), seriesPick, 'point-series');
    row(p, t('charts.category', 'Category'), categoryPick, 'point-category');
    row(p, t('charts.labelText', 'Label text'), labelText, 'point-text');
  } else if (current.tab === 'elements') {
    const title = group(t('charts.section.title', 'Title'));
    const titleText = textInput(String(chart['title'] ?? ''), 160);
    titleText.addEventListener('change', () => update({ title: titleText.value.slice(0, 160), showTitle: titleText.value.trim() !== '' }, 'Format chart title'));
    row(title, t('charts.title', 'Title'), titleText, 'title');
    row(title, t('charts.size', 'Size'), sizeSelect(chart['titleFontSize'], (n) => update({ titleFontSize: n }, 'Format chart title')), 'title-size');
    row(title, t('charts.color', 'Color'), colorInput(chart['titleColor'], '#17202a', (c) => update({ titleColor: c }, 'Format chart title')), 'title-color');
    const style = String(chart['titleFontStyle'] ?? 'bold');
    const bold = style === 'bold' || style === 'boldItalic';
    const italic = style === 'italic' || style === 'boldItalic';
    const styleOf = (b: boolean, i: boolean): string => (b && i ? 'boldItalic' : b ? 'bold' : i ? 'italic' : 'regular');
    const tools = doc.createElement('div');
    tools.className = 'chart-series-row';
    const toggle = (text: string, pressed: boolean, run: () => void, key: string): void => {
      const b = doc.createElement('button');
      b.type = 'button';
      b.className = 'tavro-ui-button';
      b.textContent = text;
      b.setAttribute('aria-pressed', String(pressed));
      b.dataset['field'] = key;
      b.addEventListener('click', run);
      tools.append(b);
    };
    toggle(t('charts.bold', 'Bold'), bold, () => update({ titleFontStyle: styleOf(!bold, italic) }, 'Format chart title'), 'bold');
    toggle(t('charts.italic', 'Italic'), italic, () => update({ titleFontStyle: styleOf(bold, !italic) }, 'Format chart title'), 'italic');
    toggle(t('charts.underline', 'Underline'), chart['titleUnderline'] === true, () => update({ titleUnderline: chart['titleUnderline'] !== true }, 'Format chart title'), 'underline');
    for (const [align, text] of [
      ['left', t('charts.alignLeft', 'Left')],
      ['center', t('charts.alignCenter', 'Center')],
      ['right', t('charts.alignRight', 'Right')],
    ] as const) {
      toggle(text, (chart['titleAlign'] ?? 'center') === align, () => update({ titleAlign: align }, 'Format chart title'), `align-${align}`);
    }
    title.append(tools);

    const legend = group(t('charts.section.legend', 'Legend'));
    const position = selectOf(
      [
        ['none', t('charts.none', 'None')],
        ['right', t('charts.right', 'Right')],
        ['bottom', t('charts.bottom', 'Bottom')],
        ['left', t('charts.left', 'Left')],
        ['top', t('charts.top', 'Top')],
      ],
      chart['showLegend'] === false ? 'none' : String(chart['legendPosition'] ?? 'right'),
    );
    position.addEventListener('change', () => update(position.value === 'none' ? { showLegend: false } : { showLegend: true, legendPosition: position.value }, 'Format chart element'));
    row(legend, t('charts.position', 'Position'), position, 'legend-position');
    row(legend, t('charts.size', 'Size'), sizeSelect(chart['legendFontSize'], (n) => update({ legendFontSize: n }, 'Format chart element')), 'legend-size');
    row(legend, t('charts.color', 'Color'), colorInput(chart['legendColor'], '#17202a', (c) => update({ legendColor: c }, 'Format chart element')), 'legend-color');

    const axes = group(t('charts.section.axes', 'Axes'));
    for (const [key, label] of [
      ['xAxisTitle', t('charts.xTitle', 'Horizontal axis title')],
      ['yAxisTitle', t('charts.yTitle', 'Vertical axis title')],
    ] as const) {
      const input = textInput(String(chart[key] ?? ''), 100);
      input.addEventListener('change', () => update({ [key]: input.value.trim().slice(0, 100) }, 'Format chart element'));
      row(axes, label, input, key);
    }
    row(axes, t('charts.axisLabelSize', 'Axis label size'), sizeSelect(chart['axisLabelFontSize'], (n) => update({ axisLabelFontSize: Math.min(32, n) }, 'Format chart element')), 'axis-size');
    row(axes, t('charts.axisLabelColor', 'Axis label color'), colorInput(chart['axisLabelColor'], '#64748b', (c) => update({ axisLabelColor: c }, 'Format chart element')), 'axis-color');
    const bar = chart['type'] === 'bar';
    const prefix = bar ? 'xAxis' : 'yAxis';
    const note = message(axes);
    for (const [suffix, label] of [
      ['Minimum', t('charts.min', 'Minimum')],
      ['Maximum', t('charts.max', 'Maximum')],
      ['MajorUnit', t('charts.majorUnit', 'Major unit')],
      ['MinorUnit', t('charts.minorUnit', 'Minor unit')],
    ] as const) {
      const key = `${prefix}${suffix}`;
      const input = doc.createElement('input');
      input.type = 'text';
      input.inputMode = 'decimal';
      input.placeholder = t('charts.auto', 'Auto');
      input.value = typeof chart[key] === 'number' ? String(chart[key]) : '';
      input.addEventListener('change', () => {
        note.textContent = '';
        const text = input.value.trim();
        if (text === '') return update({ [key]: null }, 'Format chart axis');
        const v = Number(text);
        if (!Number.isFinite(v)) {
          input.value = typeof chart[key] === 'number' ? String(chart[key]) : '';
          return;
        }
        if (suffix.endsWith('Unit') && v <= 0) {
          note.textContent = t('charts.intervalPositive', 'Interval must be positive');
          return;
        }
        const min = suffix === 'Minimum' ? v : chart[`${prefix}Minimum`];
        const max = suffix === 'Maximum' ? v : chart[`${prefix}Maximum`];
        if (typeof min === 'number' && typeof max === 'number' && !(min < max)) {
          note.textContent = t('charts.minBelowMax', 'Minimum must be smaller than maximum');
          return;
        }
        update({ [key]: v }, 'Format chart axis');
      });
      row(axes, label, input, key);
    }

    const labels = group(t('charts.section.labels', 'Data labels'));
    const mode = selectOf(
      [
        ['none', t('charts.none', 'None')],
        ['value', t('charts.values', 'Values')],
        ['percentage', t('charts.percentage', 'Percentage')],
        ['category', t('charts.categories', 'Categories')],
      ],
      String(chart['dataLabelMode'] ?? 'none'),
    );
    mode.addEventListener('change', () => update({ dataLabelMode: mode.value, showDataLabels: mode.value !== 'none' }, 'Change chart data labels'));
    row(labels, t('charts.dataLabels', 'Data labels'), mode, 'labels-mode');
    row(labels, t('charts.size', 'Size'), sizeSelect(chart['labelFontSize'], (n) => update({ labelFontSize: n }, 'Change chart data labels')), 'labels-size');
    row(labels, t('charts.color', 'Color'), colorInput(chart['labelColor'], '#17202a', (c) => update({ labelColor: c }, 'Change chart data labels')), 'labels-color');
  } else {
    const s = group(t('charts.section.style', 'Chart style'));
    const charts = chartsService(app.win);
    const tiles = doc.createElement('div');
    tiles.className = 'chart-styles';
    tiles.setAttribute('role', 'group');
    const currentStyle = Number(chart['chartStyleId'] ?? 10);
    const count = current.moreStyles ? 48 : 8;
    for (let style = 1; style <= count; style++) {
      const tile = doc.createElement('button');
      tile.type = 'button';
      tile.className = 'chart-style-tile';
      tile.dataset['field'] = `style-${style}`;
      tile.setAttribute('aria-label', `${t('charts.styleWord', 'Style')} ${style}`);
      tile.setAttribute('aria-pressed', String(style === currentStyle));
      const palette = stylePalette(charts, style);
      [38, 70, 54, 91].forEach((height, i) => {
        const bar = doc.createElement('span');
        bar.style.height = `${height}%`;
        bar.style.background = palette[i % palette.length] ?? '#13875a';
        tile.append(bar);
      });
      // A look without recording: hovering or focusing previews the style.
      const preview = (): void => layer.setPreview(id, { chartStyleId: style, seriesColors: [] });
      const unpreview = (): void => layer.setPreview(id, null);
      tile.addEventListener('pointerenter', preview);
      tile.addEventListener('focus', preview);
      tile.addEventListener('pointerleave', unpreview);
      tile.addEventListener('blur', unpreview);
      tile.addEventListener('click', () => {
        layer.setPreview(id, null);
        if (style !== currentStyle) update({ chartStyleId: style, seriesColors: [], seriesColorRefs: [] }, 'Change chart style');
      });
      tile.addEventListener('keydown', (event) => {
        const columns = app.win.innerWidth <= 750 ? 2 : 3;
        const step = event.key === 'ArrowRight' ? 1 : event.key === 'ArrowLeft' ? -1 : event.key === 'ArrowDown' ? columns : event.key === 'ArrowUp' ? -columns : 0;
        if (!step) return;
        event.preventDefault();
        (tiles.querySelector(`[data-field="style-${Math.min(count, Math.max(1, style + step))}"]`) as HTMLElement | null)?.focus();
      });
      tiles.append(tile);
    }
    s.append(tiles);
    const more = doc.createElement('button');
    more.type = 'button';
    more.className = 'tavro-ui-button';
    more.textContent = current.moreStyles ? t('charts.fewerStyles', 'Fewer') : t('charts.moreStyles', 'More');
    more.dataset['field'] = 'more';
    more.addEventListener('click', () => {
      current.moreStyles = !current.moreStyles;
      render(app, layer);
    });
    const reset = doc.createElement('button');
    reset.type = 'button';
    reset.className = 'tavro-ui-button';
    reset.textContent = t('charts.resetStyle', 'Reset chart style');
    reset.dataset['field'] = 'reset';
    reset.addEventListener('click', () => update({ chartStyleId: 10, seriesColors: [], seriesColorRefs: [] }, 'Reset chart style'));
    const line = doc.createElement('div');
    line.className = 'chart-series-row';
    line.append(more, reset);
    s.append(line);
  }
  body.scrollTop = scroll;
  if (focusedId) (body.querySelector(`[data-field="${focusedId}"]`) as HTMLElement | null)?.focus();
}
