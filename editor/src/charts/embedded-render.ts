// Drawing of embedded charts (records that carry their own categories and series) for the chart
// service: normalised by the core, laid out as a scene and painted on a canvas or built as an
// accessible vector graphic.
import type { ChartsService } from '../engine/charts';
import { paintChartCanvas, type PaintColors, LIGHT_COLORS } from './paint-canvas';
import { renderSceneSvg } from './paint-svg';
import { chartScene } from './scene';
import { chartSpec, type ChartData } from './spec';

export interface EmbeddedPaintOptions {
  width?: number;
  height?: number;
  textColor?: string;
  mutedColor?: string;
  gridColor?: string;
  axisColor?: string;
  background?: string;
  borderColor?: string;
  borderWidth?: number;
  borderRadius?: number;
  preserveAspectRatio?: string;
  chartLabel?: string;
  locale?: string;
}

export interface ChartRendering {
  paintEmbeddedChartCanvas(canvas: HTMLCanvasElement, chart: unknown, options?: EmbeddedPaintOptions): boolean;
  renderEmbeddedChartSvg(host: Element | null, chart: unknown, options?: EmbeddedPaintOptions): SVGSVGElement | null;
}

function colorsOf(options: EmbeddedPaintOptions): PaintColors {
  return {
    text: options.textColor ?? LIGHT_COLORS.text,
    muted: options.mutedColor ?? LIGHT_COLORS.muted,
    grid: options.gridColor ?? LIGHT_COLORS.grid,
    axis: options.axisColor ?? LIGHT_COLORS.axis,
  };
}

export function createChartRendering(charts: ChartsService): ChartRendering {
  // Colours given by the caller apply only where the record carries no value of its own.
  const prepare = (raw: unknown, options: EmbeddedPaintOptions): { chart: Record<string, unknown>; data: ChartData } => {
    const given = typeof raw === 'object' && raw !== null ? (raw as Record<string, unknown>) : {};
    const chart = charts.normalizeEmbeddedChart(raw, { maxCategories: 1000, maxSeries: 32 }) as Record<string, unknown>;
    const own = (key: string): boolean => given[key] !== undefined;
    if (options.background && !own('chartBackground') && !own('background')) chart['chartBackground'] = options.background;
    if (options.borderColor && !own('chartBorderColor') && !own('borderColor')) chart['chartBorderColor'] = options.borderColor;
    if (options.borderWidth !== undefined && !own('chartBorderWidth') && !own('borderWidth')) chart['chartBorderWidth'] = options.borderWidth;
    if (options.borderRadius !== undefined && !own('chartBorderRadius') && !own('radius')) chart['chartBorderRadius'] = options.borderRadius;
    chart['type'] = chart['chartType'];
    const series = Array.isArray(chart['series']) ? (chart['series'] as Record<string, unknown>[]) : [];
    chart['seriesColors'] = series.map((s) => s['color']);
    chart['seriesMarkers'] = series.map((s) => s['marker']);
    const data: ChartData = {
      categories: Array.isArray(chart['categories']) ? (chart['categories'] as unknown[]).map(String) : [],
      series: series.map((s) => ({ name: String(s['name'] ?? ''), values: Array.isArray(s['values']) ? (s['values'] as (number | null)[]) : [] })),
    };
    if (data.series[0] && Array.isArray(series[0]?.['pointColors'])) chart['seriesColors'] = series[0]?.['pointColors'] as unknown[];
    return { chart, data };
  };
  const sceneOf = (raw: unknown, options: EmbeddedPaintOptions, width: number, height: number) => {
    const { chart, data } = prepare(raw, options);
    const spec = chartSpec(chart, data, charts.chartStylePalette(chart['chartStyleId']), options.locale ?? 'en-US');
    return { scene: chartScene(spec, width, height), chart, data };
  };
  return {
    paintEmbeddedChartCanvas(canvas, raw, options = {}) {
      if (!canvas) return false;
      const width = options.width ?? (canvas.clientWidth || 560);
      const height = options.height ?? (canvas.clientHeight || 315);
      const { scene, chart, data } = sceneOf(raw, options, width, height);
      const win = canvas.ownerDocument.defaultView;
      paintChartCanvas(canvas, scene, win?.devicePixelRatio ?? 1, colorsOf(options));
      const meta = charts.chartAccessibilityMetadata(chart, data, {});
      canvas.setAttribute('role', 'img');
      canvas.setAttribute('aria-label', options.chartLabel ?? meta.ariaLabel);
      canvas.setAttribute('aria-description', meta.description);
      return true;
    },
    renderEmbeddedChartSvg(host, raw, options = {}) {
      const doc = host?.ownerDocument ?? (typeof document === 'undefined' ? null : document);
      if (!doc) return null;
      const width = Math.max(80, options.width ?? 600);
      const height = Math.max(60, options.height ?? 360);
      const { scene, chart, data } = sceneOf(raw, options, width, height);
      const meta = charts.chartAccessibilityMetadata(chart, data, {});
      const svg = renderSceneSvg(doc, scene, {
        label: options.chartLabel ?? meta.ariaLabel,
        description: meta.description,
        colors: colorsOf(options),
        ...(options.preserveAspectRatio ? { preserveAspectRatio: options.preserveAspectRatio } : {}),
      });
      host?.replaceChildren(svg);
      return svg;
    },
  };
}
