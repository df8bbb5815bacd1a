// The grid's reads from the engine module: a visible rectangle in one call per frame, packed in
// typed arrays (values, displayed texts, style ids, marks), the style table by id, and row
// heights or column widths for a span. No per-cell objects cross from the module.
import type { CalculationEngine } from './calculation-engine';
import type { EngineModule } from './load-engine';
import type { RangeRecord, SheetRef } from './workbook-model';

export const CELL_KIND = Object.freeze({ BLANK: 0, NUMBER: 1, TEXT: 2, LOGICAL: 3, ERROR: 4 } as const);
export type CellKind = (typeof CELL_KIND)[keyof typeof CELL_KIND];

// Bits of ViewportRead.flags.
export const CELL_FLAG = Object.freeze({
  FORMULA: 1 << 0,
  SPILL_ANCHOR: 1 << 1,
  SPILL_MEMBER: 1 << 2,
  MERGE_ANCHOR: 1 << 3,
  MERGE_COVERED: 1 << 4,
  COMMENT: 1 << 5,
  LIST_VALIDATION: 1 << 6,
  ERROR: 1 << 7,
  LINK: 1 << 8,
  CONDITIONAL: 1 << 9,
} as const);

// Words per conditional effect in ViewportRead.effects: fill, text colour, small fields
// (font | icon set << 8 | icon << 16 | bar bits << 24), bar, bar border and axis colours, then
// the bar's start, end and axis as 32-bit floats (read through effectFloats).
export const EFFECT_STRIDE = 9;
// Colours are 0xRRGGBB with bit 24 set; 0 is none.
export const EFFECT_COLOR_SET = 1 << 24;
export const EFFECT_FONT = Object.freeze({ BOLD: 1, ITALIC: 2 } as const);
export const EFFECT_BAR = Object.freeze({ SHOWN: 1, GRADIENT: 2, BORDER: 4, NEGATIVE: 8, HIDE_TEXT: 16 } as const);

// Bits of LineSizes.hidden.
export const LINE_HIDDEN = 1;
export const LINE_FILTERED = 2;

// One rectangle, row-major: cell (row, col) is at (row - range.minRow) * cols + (col - range.minCol).
export interface ViewportRead {
  // The rectangle read: the request clipped to the sheet.
  readonly range: RangeRecord;
  readonly rows: number;
  readonly cols: number;
  readonly kinds: Uint8Array;
  // Numbers; logicals 0/1; errors their code; 0 otherwise.
  readonly numbers: Float64Array;
  // Style pool ids (0 = none); a spilled member carries its anchor's style.
  readonly styles: Uint32Array;
  readonly flags: Uint16Array;
  // Every cell's displayed text back to back; cell i's text is text.slice(textOffsets[i], textOffsets[i + 1]).
  readonly text: string;
  readonly textOffsets: Uint32Array;
  // Conditional-format results: empty when no cell has one; else per cell 0 or 1 + its index in effects.
  readonly conditional: Uint32Array;
  readonly effects: Uint32Array;
  readonly effectFloats: Float32Array;
}

// One cell's conditional look, decoded from a read.
export interface ConditionalLook {
  fill: number;
  text: number;
  font: number;
  iconSet: number; // preset index + 1; 0 = none
  icon: number;
  bar: number;
  barColor: number;
  barBorder: number;
  axisColor: number;
  barFrom: number;
  barTo: number;
  barAxis: number; // < 0: no axis
}

export function conditionalLook(read: ViewportRead, index: number): ConditionalLook | null {
  if (read.conditional.length === 0) return null;
  const entry = read.conditional[index] ?? 0;
  if (entry === 0) return null;
  const at = (entry - 1) * EFFECT_STRIDE;
  const e = read.effects;
  const small = e[at + 2] ?? 0;
  return {
    fill: e[at] ?? 0,
    text: e[at + 1] ?? 0,
    font: small & 0xff,
    iconSet: (small >>> 8) & 0xff,
    icon: (small >>> 16) & 0xff,
    bar: (small >>> 24) & 0xff,
    barColor: e[at + 3] ?? 0,
    barBorder: e[at + 4] ?? 0,
    axisColor: e[at + 5] ?? 0,
    barFrom: read.effectFloats[at + 6] ?? 0,
    barTo: read.effectFloats[at + 7] ?? 0,
    barAxis: read.effectFloats[at + 8] ?? -1,
  };
}

export interface BorderEdge {
  color: string;
  width: number;
  style: 'solid' | 'dashed' | 'dotted' | 'double';
}

// A style with its fields resolved to what the grid paints.
export interface CellStyleRecord {
  id: number;
  fontFamily: string; // '' = the default family
  fontSize: number; // 8..72
  bold: boolean;
  italic: boolean;
  underline: boolean;
  strike: boolean;
  subscript: boolean;
  superscript: boolean;
  textColor: string; // '' = theme text colour
  fillColor: string; // '' = no fill
  align: string; // '' = by value
  valign: string; // '' = middle
  wrap: boolean;
  indent: number;
  rotation: number;
  numFormat: string; // '' = general
  decimals: number;
  currencySymbol: string;
  currencyBefore: boolean;
  link: string;
  borderTop: BorderEdge | null;
  borderRight: BorderEdge | null;
  borderBottom: BorderEdge | null;
  borderLeft: BorderEdge | null;
}

// Sizes of lines [first, first + sizes.length) with defaults where none is stored; a hidden
// line keeps its size and is marked in `hidden` (LINE_HIDDEN, LINE_FILTERED).
export interface LineSizes {
  readonly first: number;
  readonly sizes: Float64Array;
  readonly hidden: Uint8Array;
}

interface PackedViewport extends Omit<ViewportRead, 'text' | 'effects' | 'effectFloats'> {
  text: Uint16Array;
  effects?: Uint32Array;
}

interface ViewportHandle {
  delete(): void;
  read(engine: object, sheet: string, range: RangeRecord): PackedViewport | null;
}

export interface ViewportModule extends EngineModule {
  ViewportHandle: new () => ViewportHandle;
  viewportStyles(engine: object, first: number, last: number): CellStyleRecord[];
  viewportLineSizes(engine: object, sheet: string, axis: 'rows' | 'cols', first: number, count: number): LineSizes | null;
  VIEWPORT_MAX_CELLS: number;
}

export class ViewportError extends Error {
  override readonly name = 'ViewportError';
}

export function hasViewport(module: EngineModule): module is ViewportModule {
  return typeof Reflect.get(module, 'ViewportHandle') === 'function';
}

function sheetId(sheet: SheetRef): string {
  return typeof sheet === 'string' ? sheet : sheet.id;
}

const utf16 = new TextDecoder('utf-16le');

// The whole text buffer decoded at once; cells are sliced from it.
function decodeText(units: Uint16Array): string {
  return units.length === 0 ? '' : utf16.decode(units);
}

export function cellText(read: ViewportRead, index: number): string {
  const from = read.textOffsets[index];
  const to = read.textOffsets[index + 1];
  return from === undefined || to === undefined ? '' : read.text.slice(from, to);
}

const handleRegistry = new FinalizationRegistry<{ delete(): void }>((handle) => handle.delete());

// What the grid calls: reads through one calculation engine (and the model it calculates).
// The module side keeps the texts of numbers already shown, so one Viewport per grid.
export class Viewport {
  readonly #module: ViewportModule;
  readonly #engine: CalculationEngine;
  #handle: ViewportHandle | null;

  constructor(module: ViewportModule, engine: CalculationEngine) {
    this.#module = module;
    this.#engine = engine;
    this.#handle = new module.ViewportHandle();
    handleRegistry.register(this, this.#handle, this);
  }

  dispose(): void {
    if (!this.#handle) return;
    handleRegistry.unregister(this);
    this.#handle.delete();
    this.#handle = null;
  }

  // The rectangle's cells in one call; null for an unknown sheet, an inverted rectangle, one
  // outside the sheet, or one of over VIEWPORT_MAX_CELLS cells after clipping.
  read(sheet: SheetRef, range: RangeRecord): ViewportRead | null {
    if (!this.#handle) throw new ViewportError('the viewport was disposed');
    const packed = this.#handle.read(this.#engine.nativeHandle(), sheetId(sheet), range);
    if (!packed) return null;
    const effects = packed.effects ?? new Uint32Array(0);
    return { ...packed, text: decodeText(packed.text), effects, effectFloats: new Float32Array(effects.buffer, effects.byteOffset, effects.length) };
  }

  // Style records for pool ids [first, last); ids past the pool are left out.
  styles(first: number, last: number): CellStyleRecord[] {
    return this.#module.viewportStyles(this.#engine.nativeHandle(), first, last);
  }

  rowHeights(sheet: SheetRef, first: number, count: number): LineSizes | null {
    return this.#module.viewportLineSizes(this.#engine.nativeHandle(), sheetId(sheet), 'rows', first, count);
  }

  columnWidths(sheet: SheetRef, first: number, count: number): LineSizes | null {
    return this.#module.viewportLineSizes(this.#engine.nativeHandle(), sheetId(sheet), 'cols', first, count);
  }
}

export interface ViewportService {
  readonly Viewport: new (engine: CalculationEngine) => Viewport;
  readonly CELL_KIND: typeof CELL_KIND;
  readonly CELL_FLAG: typeof CELL_FLAG;
  readonly LINE_HIDDEN: number;
  readonly LINE_FILTERED: number;
  readonly MAX_VIEWPORT_CELLS: number;
  cellText(read: ViewportRead, index: number): string;
}

export function createViewportService(module: EngineModule): ViewportService {
  if (!hasViewport(module)) throw new ViewportError('the engine module has no viewport reads');
  const bound = module;
  class BoundViewport extends Viewport {
    constructor(engine: CalculationEngine) {
      super(bound, engine);
    }
  }
  return {
    Viewport: BoundViewport,
    CELL_KIND,
    CELL_FLAG,
    LINE_HIDDEN,
    LINE_FILTERED,
    MAX_VIEWPORT_CELLS: bound.VIEWPORT_MAX_CELLS,
    cellText,
  };
}
