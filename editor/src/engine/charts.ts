// The chart service TavroCharts: chart records, palettes, chart data from cells, checks and the
// dialog states, all computed by the engine module. Records cross as JSON text and come back as
// fresh plain copies. Cell data is read here in one pass over the source rectangle and handed
// to the module in one call.
import type { EngineModule } from './load-engine';
import type { JsonData, JsonRecord, RangeRecord } from './workbook-model';

// Entry points the module exports (engine/bindings/chart_bindings.cpp).
interface ChartsModule {
  chartsVocabulary(): string;
  chartsNormalizeWorksheetChart(raw: string): string;
  chartsNormalizeEmbeddedChart(raw: string, options: string): string;
  chartsNormalizeSeries(series: string, categories: string, options: string): string;
  chartsStylePalette(styleId: string, palette: string): string;
  chartsNormalizedSeriesColors(chart: string, count: number): string;
  chartsTypeOf(chart: string): string;
  chartsDataset(kind: string, options: string, range: string, cells: string): string;
  chartsCanonicalEmbedded(chart: string, data: string): string;
  chartsValidate(chart: string, context: string): string;
  chartsCapabilities(chartOrType: string, mode: string): string;
  chartsSeriesEditorState(chart: string, data: string, palette: string): string;
  chartsSeriesStyleState(chart: string, palette: string, options: string): string;
  chartsDataLabelMode(chart: string): string;
  chartsDataLabelText(chart: string, context: string): string;
  chartsAccessibility(chart: string, data: string, options: string): string;
  workbookNormalizeRange(value: string): string;
}

export type ChartCellValue = number | string | boolean | null;
export type CellValueReader = (row: number, col: number) => unknown;

export interface ChartSeriesData {
  name: string;
  values: (number | null)[];
  xValues?: (number | null)[];
}

export interface ChartDataset {
  categories: string[];
  series: ChartSeriesData[];
}

export interface DatasetOptions {
  firstRowHeaders?: boolean;
  firstColLabels?: boolean;
  dataOrientation?: 'rows' | 'columns';
  skipEmptyLabels?: boolean;
  scatterSwapAxes?: boolean;
  getLabelValue?: CellValueReader;
}

export interface RangeDataSourceOptions {
  getValue: CellValueReader;
  getLabelValue?: CellValueReader;
  normalizeRange?: (range: unknown) => RangeRecord;
}

export interface RangeDataSourceAdapter {
  dataset(chart: unknown): ChartDataset;
  categories(chart: unknown): string[];
  series(chart: unknown): ChartSeriesData[];
}

export interface ChartIssue {
  code: string;
  field: string;
}

export interface SeriesEditorEntry {
  index: number;
  label: string;
  color: string;
  seriesType: 'column' | 'line';
  secondaryAxis: boolean;
  trendline: string;
  lineWidth: number;
  lineStyle: string;
  lineEditable: boolean;
  typeEditable: boolean;
  secondaryAxisEditable: boolean;
  trendlineEditable: boolean;
}

export interface SeriesStyleEntry {
  name: string;
  color: string;
  marker: 'none' | 'circle' | 'square';
  lineWidth: number;
}

export interface ChartAccessibility {
  role: 'img';
  type: string;
  title: string;
  seriesCount: number;
  categoryCount: number;
  ariaLabel: string;
  description: string;
}

export interface ChartsService {
  readonly VERSION: string;
  readonly CHART_TYPES: readonly string[];
  readonly EMBEDDED_CHART_TYPES: readonly string[];
  readonly BASIC_CHART_TYPES: readonly string[];
  readonly LEGEND_POSITIONS: readonly string[];
  readonly DATA_LABEL_MODES: readonly string[];
  readonly STACK_MODES: readonly string[];
  readonly SERIES_LINE_STYLES: readonly string[];
  readonly TRENDLINE_TYPES: readonly string[];
  readonly AXIS_TICK_POSITIONS: readonly string[];
  readonly SERIES_TYPES: readonly string[];
  readonly CHART_STYLE_IDS: readonly number[];
  readonly DEFAULT_PALETTE: readonly string[];
  normalizeWorksheetChart(raw: unknown): JsonRecord;
  normalizeEmbeddedChart(raw: unknown, options?: unknown): JsonRecord;
  normalizeSeries(series: unknown, categories: unknown, options?: unknown): JsonRecord[];
  chartStylePalette(styleId?: unknown, palette?: readonly string[]): string[];
  normalizedSeriesColors(chart: unknown, count: number): string[];
  chartTypeOf(chart: unknown): string;
  datasetFromRange(range: unknown, getValue: CellValueReader, options?: DatasetOptions): ChartDataset;
  scatterDatasetFromRange(range: unknown, getValue: CellValueReader, options?: DatasetOptions): ChartDataset;
  createRangeDataSourceAdapter(options: RangeDataSourceOptions): RangeDataSourceAdapter;
  canonicalEmbeddedFromWorksheet(chart: unknown, data: unknown): JsonRecord;
  validateWorksheetChart(chart: unknown, context?: { maxSourceCells?: number }): ChartIssue[];
  chartEditorCapabilities(chartOrType: unknown, mode?: string): Record<string, boolean>;
  chartSeriesEditorState(chart: unknown, data: unknown, palette?: readonly string[]): SeriesEditorEntry[];
  chartSeriesStyleState(chart: unknown, palette?: readonly string[], options?: { defaultLineWidth?: number }): SeriesStyleEntry[];
  worksheetDataLabelMode(chart: unknown): string;
  worksheetDataLabelText(chart: unknown, context: unknown): string;
  chartAccessibilityMetadata(chart: unknown, data?: unknown, options?: { typeLabel?: string; chartWord?: string }): ChartAccessibility;
}

export class ChartsError extends Error {
  override readonly name = 'ChartsError';
}

export function hasCharts(module: EngineModule): boolean {
  return typeof Reflect.get(module, 'chartsVocabulary') === 'function';
}

// Text for the module: undefined and functions have no JSON form and travel as null.
function toJson(value: unknown): string {
  return JSON.stringify(value) ?? 'null';
}

function parse<T>(text: string): T {
  return JSON.parse(text) as T;
}

// A cell value as the module reads it: numbers that JSON cannot carry travel as their text, and
// anything that is not a plain value as its text.
function cellValue(v: unknown): ChartCellValue {
  if (v === undefined || v === null) return null;
  if (typeof v === 'number') return Number.isFinite(v) ? v : String(v);
  if (typeof v === 'string' || typeof v === 'boolean') return v;
  return String(v);
}

function labelText(v: unknown): string {
  return v === undefined || v === null ? '' : String(v);
}

const EMPTY_DATASET = (): ChartDataset => ({ categories: [], series: [] });

export function createChartsService(module: EngineModule): ChartsService {
  if (!hasCharts(module)) throw new ChartsError('the engine module has no chart entry points');
  const m = module as unknown as ChartsModule & EngineModule;
  const vocabulary = parse<Record<string, JsonData>>(m.chartsVocabulary());
  const list = <T>(key: string): readonly T[] => Object.freeze(vocabulary[key] as T[]);

  const normalizeRange = (range: unknown): RangeRecord => parse<RangeRecord>(m.workbookNormalizeRange(toJson(range)));

  // Reads the rectangle once: every value, and the displayed texts of the first row and column
  // (the only cells that name series and categories).
  const readCells = (range: RangeRecord, getValue: CellValueReader, getLabelValue: CellValueReader | undefined): string => {
    const values: ChartCellValue[][] = [];
    for (let row = range.minRow; row <= range.maxRow; row += 1) {
      const line: ChartCellValue[] = [];
      for (let col = range.minCol; col <= range.maxCol; col += 1) line.push(cellValue(getValue(row, col)));
      values.push(line);
    }
    if (typeof getLabelValue !== 'function') return toJson({ values });
    const labelRow: string[] = [];
    for (let col = range.minCol; col <= range.maxCol; col += 1) labelRow.push(labelText(getLabelValue(range.minRow, col)));
    const labelCol: string[] = [];
    for (let row = range.minRow; row <= range.maxRow; row += 1) labelCol.push(labelText(getLabelValue(row, range.minCol)));
    return toJson({ values, labelRow, labelCol });
  };

  const readDataset = (
    kind: 'category' | 'scatter' | 'chart',
    range: RangeRecord,
    options: unknown,
    getValue: CellValueReader,
    getLabelValue: CellValueReader | undefined,
  ): ChartDataset => {
    if (typeof getValue !== 'function') return EMPTY_DATASET();
    const cells = readCells(range, getValue, getLabelValue);
    return parse<ChartDataset>(m.chartsDataset(kind, toJson(options ?? {}), toJson(range), cells));
  };

  const fromRange =
    (kind: 'category' | 'scatter') =>
    (range: unknown, getValue: CellValueReader, options?: DatasetOptions): ChartDataset => {
      if (typeof range !== 'object' || range === null) return EMPTY_DATASET();
      const { getLabelValue, ...rest } = options ?? {};
      return readDataset(kind, normalizeRange(range), rest, getValue, getLabelValue);
    };

  return {
    VERSION: vocabulary['VERSION'] as string,
    CHART_TYPES: list<string>('CHART_TYPES'),
    EMBEDDED_CHART_TYPES: list<string>('EMBEDDED_CHART_TYPES'),
    BASIC_CHART_TYPES: list<string>('BASIC_CHART_TYPES'),
    LEGEND_POSITIONS: list<string>('LEGEND_POSITIONS'),
    DATA_LABEL_MODES: list<string>('DATA_LABEL_MODES'),
    STACK_MODES: list<string>('STACK_MODES'),
    SERIES_LINE_STYLES: list<string>('SERIES_LINE_STYLES'),
    TRENDLINE_TYPES: list<string>('TRENDLINE_TYPES'),
    AXIS_TICK_POSITIONS: list<string>('AXIS_TICK_POSITIONS'),
    SERIES_TYPES: list<string>('SERIES_TYPES'),
    CHART_STYLE_IDS: list<number>('CHART_STYLE_IDS'),
    DEFAULT_PALETTE: list<string>('DEFAULT_PALETTE'),
    normalizeWorksheetChart: (raw) => parse(m.chartsNormalizeWorksheetChart(toJson(raw))),
    normalizeEmbeddedChart: (raw, options) => parse(m.chartsNormalizeEmbeddedChart(toJson(raw), toJson(options ?? {}))),
    normalizeSeries: (series, categories, options) =>
      parse(m.chartsNormalizeSeries(toJson(series), toJson(categories), toJson(options ?? {}))),
    chartStylePalette: (styleId = 10, palette) =>
      parse(m.chartsStylePalette(toJson(styleId), palette === undefined ? 'null' : toJson(palette))),
    normalizedSeriesColors: (chart, count) => parse(m.chartsNormalizedSeriesColors(toJson(chart), Number(count) || 0)),
    chartTypeOf: (chart) => m.chartsTypeOf(toJson(chart)),
    datasetFromRange: fromRange('category'),
    scatterDatasetFromRange: fromRange('scatter'),
    createRangeDataSourceAdapter: (options) => {
      const rangeOf = (chart: unknown): RangeRecord | null => {
        const source: unknown = typeof chart === 'object' && chart !== null ? Reflect.get(chart, 'sourceRange') : undefined;
        if (typeof source !== 'object' || source === null) return null;
        return typeof options.normalizeRange === 'function' ? options.normalizeRange(source) : normalizeRange(source);
      };
      const dataset = (chart: unknown): ChartDataset => {
        const range = rangeOf(chart);
        if (!range) return EMPTY_DATASET();
        return readDataset('chart', range, chart, options.getValue, options.getLabelValue);
      };
      return {
        dataset,
        categories: (chart) => dataset(chart).categories,
        series: (chart) => dataset(chart).series,
      };
    },
    canonicalEmbeddedFromWorksheet: (chart, data) => parse(m.chartsCanonicalEmbedded(toJson(chart), toJson(data))),
    validateWorksheetChart: (chart, context) => parse(m.chartsValidate(toJson(chart), toJson(context ?? {}))),
    chartEditorCapabilities: (chartOrType, mode = 'worksheet') =>
      parse(m.chartsCapabilities(toJson(chartOrType), typeof mode === 'string' ? mode : 'worksheet')),
    chartSeriesEditorState: (chart, data, palette) =>
      parse(m.chartsSeriesEditorState(toJson(chart), toJson(data), palette === undefined ? 'null' : toJson(palette))),
    chartSeriesStyleState: (chart, palette, options) =>
      parse(m.chartsSeriesStyleState(toJson(chart), palette === undefined ? 'null' : toJson(palette), toJson(options ?? {}))),
    worksheetDataLabelMode: (chart) => m.chartsDataLabelMode(toJson(chart)),
    worksheetDataLabelText: (chart, context) => m.chartsDataLabelText(toJson(chart), toJson(context ?? {})),
    chartAccessibilityMetadata: (chart, data, options) =>
      parse(m.chartsAccessibility(toJson(chart), toJson(data ?? null), toJson(options ?? {}))),
  };
}
