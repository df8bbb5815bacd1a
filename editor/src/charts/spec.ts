// A worksheet chart record and its data (from the core's chart data read) turned into what the
// scene builder reads. Gaps stay null: a blank or text cell is never drawn as 0.
import type { AxisLimits, TickPosition } from './scale';
import { CHART_TYPES, type ChartSpec, type ChartType, type FontSpec, type LabelMode, type LegendPosition, type LineStyle, type Marker, type SpecSeries, type TrendType } from './types';

export interface ChartData {
  categories: string[];
  series: { name: string; values: (number | null)[]; xValues?: (number | null)[] }[];
}

type Rec = Record<string, unknown>;

export const CANONICAL = Object.freeze({
  background: '#ffffff',
  text: '#17202a',
  muted: '#64748b',
  grid: '#d9dee5',
  axis: '#64748b',
  font: 'Inter, Segoe UI, Arial, sans-serif',
});

const COLOR = /^#[0-9a-f]{6}$/i;
const MAX_SERIES = 32;

function num(v: unknown, fallback: number, min: number, max: number): number {
  const n = typeof v === 'number' && Number.isFinite(v) ? v : fallback;
  return Math.min(max, Math.max(min, n));
}
function text(v: unknown, fallback = ''): string {
  return typeof v === 'string' ? v : fallback;
}
function color(v: unknown, fallback: string): string {
  return typeof v === 'string' && COLOR.test(v) ? v.toLowerCase() : fallback;
}
function oneOf<T extends string>(v: unknown, list: readonly T[], fallback: T): T {
  return typeof v === 'string' && (list as readonly string[]).includes(v) ? (v as T) : fallback;
}
function optional(v: unknown): number | null {
  return typeof v === 'number' && Number.isFinite(v) ? v : null;
}
function positive(v: unknown): number | null {
  return typeof v === 'number' && Number.isFinite(v) && v > 0 ? v : null;
}
function list(v: unknown): unknown[] {
  return Array.isArray(v) ? v : [];
}

function family(v: unknown, fallback: string): string {
  const name = text(v).trim();
  return name ? `${name}, ${CANONICAL.font}` : fallback;
}

function font(chart: Rec, prefix: string, size: number, min: number, max: number, fallbackColor: string, bold = false, fallbackFamily?: unknown): FontSpec {
  const style = text(chart[`${prefix}FontStyle`], bold ? 'bold' : 'regular');
  return {
    family: family(chart[`${prefix}FontFamily`] ?? fallbackFamily, CANONICAL.font),
    size: num(chart[`${prefix}FontSize`], size, min, max),
    color: color(chart[`${prefix}Color`], fallbackColor),
    bold: style === 'bold' || style === 'boldItalic' || style === 'bold-italic',
    italic: style === 'italic' || style === 'boldItalic' || style === 'bold-italic',
    underline: chart[`${prefix}Underline`] === true,
  };
}

function limits(chart: Rec, prefix: 'xAxis' | 'yAxis' | 'secondaryAxis'): AxisLimits {
  return {
    min: optional(chart[`${prefix}Minimum`]),
    max: optional(chart[`${prefix}Maximum`]),
    major: positive(chart[`${prefix}MajorUnit`]),
    minor: positive(chart[`${prefix}MinorUnit`]),
  };
}

export function labelModeOf(chart: Rec): LabelMode {
  const mode = oneOf<LabelMode>(chart['dataLabelMode'], ['none', 'value', 'percentage', 'category'], 'none');
  // An explicit "none" turns labels off even when the older flag says otherwise.
  if (chart['dataLabelMode'] === 'none') return 'none';
  if (mode === 'none' && chart['showDataLabels'] === true) return 'value';
  return mode;
}

function overrides(v: unknown): Record<string, string> {
  const out: Record<string, string> = {};
  if (typeof v !== 'object' || v === null || Array.isArray(v)) return out;
  let seen = 0;
  for (const [key, value] of Object.entries(v as Rec)) {
    if (++seen > 1000) break;
    if (!/^(0|[1-9]\d?):(0|[1-9]\d{0,3})$/.test(key) || typeof value !== 'string') continue;
    if (Number(key.split(':')[0]) > 31) continue;
    out[key] = value.slice(0, 100);
  }
  return out;
}

// `palette` is the style's palette (the chart service's chartStylePalette of the chart's style).
export function chartSpec(chartRecord: unknown, data: ChartData, palette: readonly string[], locale = 'en-US'): ChartSpec {
  const chart = (typeof chartRecord === 'object' && chartRecord !== null ? chartRecord : {}) as Rec;
  const type = oneOf<ChartType>(chart['type'] ?? chart['chartType'], CHART_TYPES, 'column');
  const colors = list(chart['seriesColors']);
  const widths = list(chart['seriesLineWidths']);
  const styles = list(chart['seriesLineStyles']);
  const kinds = list(chart['seriesTypes']);
  const trends = list(chart['trendlineTypes']);
  const secondary = new Set(list(chart['secondaryAxisSeries']).filter((n): n is number => typeof n === 'number'));
  const baseWidth = num(chart['seriesLineWidth'], 2, 1, 6);
  const baseStyle = oneOf<LineStyle>(chart['seriesLineStyle'], ['solid', 'dash', 'dot'], 'solid');
  const pal = palette.length > 0 ? [...palette] : ['#13875a'];
  const pieLike = type === 'pie' || type === 'doughnut';
  const source = pieLike ? data.series.slice(0, 1) : data.series.slice(0, MAX_SERIES);
  const series: SpecSeries[] = source.map((s, i) => {
    const spec: SpecSeries = {
      name: s.name || `Series ${i + 1}`,
      values: s.values.map((v) => (typeof v === 'number' && Number.isFinite(v) ? v : null)),
      color: color(colors[i], pal[i % pal.length] as string),
      lineWidth: num(widths[i], baseWidth, 1, 6),
      lineStyle: oneOf<LineStyle>(styles[i], ['solid', 'dash', 'dot'], baseStyle),
      marker: oneOf<Marker>(list(chart['seriesMarkers'])[i], ['circle', 'square', 'none'], 'circle'),
      kind: oneOf<'column' | 'line'>(kinds[i], ['column', 'line'], i === 0 ? 'column' : 'line'),
      secondary: secondary.has(i),
      trendline: oneOf<TrendType>(trends[i], ['none', 'linear', 'exponential', 'logarithmic', 'polynomial', 'movingAverage'], 'none'),
    };
    if (s.xValues) spec.xValues = s.xValues.map((v) => (typeof v === 'number' && Number.isFinite(v) ? v : null));
    if (pieLike) spec.pointColors = data.categories.map((_, k) => color(colors[k], pal[k % pal.length] as string));
    return spec;
  });
  const labelFamily = chart['labelFontFamily'];
  return {
    type,
    title: text(chart['title']).slice(0, 160),
    showTitle: chart['showTitle'] !== false && text(chart['title']).trim() !== '',
    titleAlign: oneOf(chart['titleAlign'], ['left', 'center', 'right'] as const, 'center'),
    titleFont: font(chart, 'title', 18, 8, 72, CANONICAL.text, true),
    categories: data.categories.map((c) => String(c)),
    series,
    palette: pal,
    showLegend: chart['showLegend'] !== false,
    legendPosition: oneOf<LegendPosition>(chart['legendPosition'], ['right', 'left', 'top', 'bottom'], 'right'),
    legendFont: font(chart, 'legend', 9, 6, 48, CANONICAL.text),
    labelMode: labelModeOf(chart),
    labelFont: font(chart, 'label', 9, 6, 48, CANONICAL.text),
    axisLabelFont: font(chart, 'axisLabel', 9, 6, 32, CANONICAL.muted, false, labelFamily),
    axisTitleFont: { ...font(chart, 'axisTitle', 11, 6, 32, '#334155', false, labelFamily), bold: true },
    showGridlines: chart['showGridlines'] !== false,
    showXAxis: chart['showXAxis'] !== false,
    showYAxis: chart['showYAxis'] !== false,
    xAxisTitle: text(chart['xAxisTitle']).slice(0, 120),
    yAxisTitle: text(chart['yAxisTitle']).slice(0, 120),
    secondaryYAxisTitle: text(chart['secondaryYAxisTitle']).slice(0, 120),
    x: limits(chart, 'xAxis'),
    y: limits(chart, 'yAxis'),
    secondary: limits(chart, 'secondaryAxis'),
    tickPosition: oneOf<TickPosition>(chart['axisTickPosition'], ['outside', 'inside', 'cross', 'none'], 'outside'),
    stackMode: type === 'column' || type === 'bar' || type === 'area' ? oneOf(chart['stackMode'], ['none', 'stacked', 'percentage'] as const, 'none') : 'none',
    trendlineOrder: Math.round(num(chart['trendlineOrder'], 2, 2, 6)),
    trendlinePeriod: Math.round(num(chart['trendlinePeriod'], 2, 2, 100)),
    pointLabelOverrides: overrides(chart['pointLabelOverrides']),
    background: chart['chartBackground'] === 'transparent' ? 'transparent' : color(chart['chartBackground'], CANONICAL.background),
    borderColor: color(chart['chartBorderColor'], '#cfd8d3'),
    borderWidth: num(chart['chartBorderWidth'], 1, 0, 12),
    borderRadius: num(chart['chartBorderRadius'], 8, 0, 64),
    padding: num(chart['chartPadding'], 20, 0, 64),
    locale,
  };
}
