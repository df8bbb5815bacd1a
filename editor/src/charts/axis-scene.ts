// Axes of a scene: tick positions, labels and grid flags for one value axis, and the empty
// scene every builder starts from.
import type { Frame } from './frame';
import { formatNumber, tickLength, tickValues, valueMapper, type Bounds } from './scale';
import { textWidth } from './text-width';
import type { AxisScene, ChartSpec, Rect, Scene, SeriesScene, TextItem } from './types';

export function axisScene(
  spec: ChartSpec,
  side: AxisScene['side'],
  bounds: Bounds,
  limits: { major: number | null; minor: number | null },
  plot: Rect,
  options: { grid: boolean; percent?: boolean; showLine?: boolean; hidden?: boolean },
): AxisScene {
  const horizontal = side === 'bottom' || side === 'top';
  const ticks = tickValues(bounds, limits.major, limits.minor);
  const map = horizontal ? valueMapper(bounds, plot.x, plot.x + plot.w) : valueMapper(bounds, plot.y + plot.h, plot.y);
  const font = spec.axisLabelFont;
  const label = (value: number, at: number): TextItem => {
    const text = options.percent ? `${Math.round(value)}%` : formatNumber(value, spec.locale);
    if (horizontal) return { text, x: at, y: plot.y + plot.h + 16, anchor: 'middle', font };
    if (side === 'right') return { text, x: plot.x + plot.w + 7, y: at, anchor: 'start', font };
    return { text, x: plot.x - 7, y: at, anchor: 'end', font };
  };
  return {
    orientation: horizontal ? 'horizontal' : 'vertical',
    side,
    edge: side === 'bottom' ? plot.y + plot.h : side === 'top' ? plot.y : side === 'right' ? plot.x + plot.w : plot.x,
    from: horizontal ? plot.x : plot.y + plot.h,
    to: horizontal ? plot.x + plot.w : plot.y,
    // A hidden axis keeps its gridlines but shows no labels, ticks or line.
    ticks: ticks.major.map((value) => {
      const at = map(value);
      return { value, at, label: options.hidden ? null : label(value, at) };
    }),
    minor: options.hidden ? [] : ticks.minor.map(map),
    grid: options.grid,
    tickLength: options.hidden ? 0 : tickLength(spec.tickPosition),
    cross: spec.tickPosition === 'cross',
    showLine: !options.hidden && (options.showLine ?? true),
  };
}

// The room the widest tick label of the bounds needs beside a vertical axis.
export function valueGutter(spec: ChartSpec, bounds: Bounds, limits: { major: number | null; minor: number | null }, min: number, max: number, percent = false): number {
  const ticks = tickValues(bounds, limits.major, limits.minor).major;
  let widest = 0;
  for (const v of ticks) widest = Math.max(widest, textWidth(percent ? `${Math.round(v)}%` : formatNumber(v, spec.locale), spec.axisLabelFont.size));
  return Math.min(max, Math.max(min, Math.ceil(widest + 16)));
}

export function emptySeries(spec: ChartSpec, index: number, kind: SeriesScene['kind']): SeriesScene {
  const s = spec.series[index];
  return {
    kind,
    index,
    name: s?.name ?? '',
    color: s?.color ?? '#13875a',
    lineWidth: s?.lineWidth ?? 2,
    lineStyle: s?.lineStyle ?? 'solid',
    marker: s?.marker ?? 'circle',
    rects: [],
    runs: [],
    areas: [],
    markers: [],
    pointIndex: [],
    labels: [],
    trendline: [],
    secondary: s?.secondary ?? false,
  };
}

export function baseScene(spec: ChartSpec, width: number, height: number): Scene {
  return {
    type: spec.type,
    width,
    height,
    background: spec.background,
    borderColor: spec.borderColor,
    borderWidth: spec.borderWidth,
    borderRadius: spec.borderRadius,
    title: null,
    plot: { x: 0, y: 0, w: width, h: height },
    axes: [],
    categories: [],
    series: [],
    pie: null,
    pieLabels: [],
    radar: null,
    legend: [],
    axisTitles: [],
    message: null,
    notice: null,
    labelFont: spec.labelFont,
    labelRoomTop: 0,
  };
}

// The scene takes the frame's title, legend, plot and the room labels have above the plot.
export function adoptFrame(scene: Scene, frame: Frame): void {
  scene.title = frame.title;
  scene.legend = frame.legend?.entries ?? [];
  scene.plot = frame.plot;
  scene.labelRoomTop = frame.labelRoomTop;
}

export function labelText(spec: ChartSpec, value: number, category: string, share: number | null): string {
  switch (spec.labelMode) {
    case 'none':
      return '';
    case 'category':
      return category;
    case 'percentage':
      return share === null ? '0%' : `${Math.round(share * 100)}%`;
    default:
      return formatNumber(value, spec.locale);
  }
}
