// A chart as the scene builder reads it (the worksheet record and its data merged, colours
// resolved) and the scene it produces: pixel geometry only, no drawing calls.
import type { AxisLimits, TickPosition } from './scale';

export type ChartType = 'column' | 'bar' | 'line' | 'pie' | 'area' | 'doughnut' | 'scatter' | 'combo' | 'radar';
export const CHART_TYPES: readonly ChartType[] = ['column', 'bar', 'line', 'pie', 'area', 'doughnut', 'scatter', 'combo', 'radar'];
export type LegendPosition = 'right' | 'left' | 'top' | 'bottom';
export type LabelMode = 'none' | 'value' | 'percentage' | 'category';
export type StackMode = 'none' | 'stacked' | 'percentage';
export type LineStyle = 'solid' | 'dash' | 'dot';
export type Marker = 'circle' | 'square' | 'none';
export type TrendType = 'none' | 'linear' | 'exponential' | 'logarithmic' | 'polynomial' | 'movingAverage';

export interface FontSpec {
  family: string;
  size: number;
  color: string;
  bold: boolean;
  italic: boolean;
  underline: boolean;
}

export interface SpecSeries {
  name: string;
  values: (number | null)[];
  xValues?: (number | null)[];
  color: string;
  pointColors?: string[];
  lineWidth: number;
  lineStyle: LineStyle;
  marker: Marker;
  kind: 'column' | 'line';
  secondary: boolean;
  trendline: TrendType;
}

export interface ChartSpec {
  type: ChartType;
  title: string;
  showTitle: boolean;
  titleAlign: 'left' | 'center' | 'right';
  titleFont: FontSpec;
  categories: string[];
  series: SpecSeries[];
  palette: string[];
  showLegend: boolean;
  legendPosition: LegendPosition;
  legendFont: FontSpec;
  labelMode: LabelMode;
  labelFont: FontSpec;
  axisLabelFont: FontSpec;
  axisTitleFont: FontSpec;
  showGridlines: boolean;
  showXAxis: boolean;
  showYAxis: boolean;
  xAxisTitle: string;
  yAxisTitle: string;
  secondaryYAxisTitle: string;
  x: AxisLimits;
  y: AxisLimits;
  secondary: AxisLimits;
  tickPosition: TickPosition;
  stackMode: StackMode;
  trendlineOrder: number;
  trendlinePeriod: number;
  pointLabelOverrides: Record<string, string>;
  background: string;
  borderColor: string;
  borderWidth: number;
  borderRadius: number;
  padding: number;
  locale: string;
}

export interface Rect {
  x: number;
  y: number;
  w: number;
  h: number;
}

export interface Point {
  x: number;
  y: number;
}

export interface TextItem {
  text: string;
  x: number;
  y: number;
  anchor: 'start' | 'middle' | 'end';
  font: FontSpec;
  rotate?: number;
  visible?: boolean;
}

export interface TickMark {
  value: number;
  // Position along the axis (x for a horizontal axis, y for a vertical one).
  at: number;
  label: TextItem | null;
}

export interface AxisScene {
  orientation: 'horizontal' | 'vertical';
  side: 'left' | 'right' | 'bottom' | 'top';
  // The edge line of the plot the axis sits on.
  edge: number;
  from: number;
  to: number;
  ticks: TickMark[];
  minor: number[];
  grid: boolean;
  // Outward from the plot; negative points inward.
  tickLength: number;
  cross: boolean;
  showLine: boolean;
}

export interface DataLabel {
  text: string;
  x: number;
  y: number;
  // Inside a column, bar or slice: drawn white and never moved.
  inside: boolean;
  visible: boolean;
  series: number;
  point: number;
}

export interface SeriesScene {
  kind: 'column' | 'bar' | 'line' | 'area' | 'scatter';
  index: number;
  name: string;
  color: string;
  lineWidth: number;
  lineStyle: LineStyle;
  marker: Marker;
  rects: (Rect & { point: number; color?: string })[];
  // Runs of connected points; a gap in the data starts a new run.
  runs: Point[][];
  // Area fills: closed polygons down to the zero line, one per run.
  areas: Point[][];
  markers: Point[];
  // The point (category) index of each marker.
  pointIndex: number[];
  labels: DataLabel[];
  trendline: Point[];
  secondary: boolean;
}

export interface Slice {
  start: number;
  end: number;
  color: string;
  value: number;
  point: number;
}

export interface PieScene {
  cx: number;
  cy: number;
  r: number;
  inner: number;
  slices: Slice[];
}

export interface RadarScene {
  cx: number;
  cy: number;
  r: number;
  rings: { r: number; label: TextItem }[];
  spokes: { to: Point; label: TextItem }[];
  polygons: { color: string; points: Point[]; lineWidth: number }[];
}

export interface LegendEntry {
  swatch: Rect;
  color: string;
  text: TextItem;
  full: string;
}

export interface Scene {
  type: ChartType;
  width: number;
  height: number;
  background: string;
  borderColor: string;
  borderWidth: number;
  borderRadius: number;
  title: TextItem | null;
  plot: Rect;
  axes: AxisScene[];
  categories: TextItem[];
  series: SeriesScene[];
  pie: PieScene | null;
  // Labels that keep their own place or hide (pie slices, radar points).
  pieLabels: DataLabel[];
  radar: RadarScene | null;
  legend: LegendEntry[];
  axisTitles: TextItem[];
  // A muted message centred in the plot when there is nothing to draw.
  message: string | null;
  // Told to the user when the data was thinned for drawing.
  notice: string | null;
  labelFont: FontSpec;
  // Whether labels may rise above the plot (no legend at the top).
  labelRoomTop: number;
}
