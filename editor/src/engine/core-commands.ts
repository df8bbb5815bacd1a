// The one call shape for the core's named operations. Each operation is a typed function in
// the engine module's C++ core, registered there by name; here it is one entry of
// `CoreCommands` giving its argument and result records. A family of operations adds its entries
// from its own file by augmenting the interface:
//
//   declare module './core-commands' {
//     interface CoreCommands {
//       sortRange: { args: SortRangeArgs; result: SortRangeResult };
//     }
//   }
//
// Every answer carries the model's revision and the change set of the call, so the session can
// record history and repaint only what changed.
import type { CalculationEngine } from './calculation-engine';
import { engineAbortText, isEngineAbort } from './engine-failure';
// The operation families' entries of CoreCommands (types only).
import './commands/index';
import type { EngineModule } from './load-engine';
import type { RangeRecord, SheetRef, WorkbookModel } from './workbook-model';

// What changed in a block of cells (bits of CellChange.parts).
export const CELL_VALUES = 1;
export const CELL_FORMULAS = 2;
export const CELL_STYLES = 4;

// Sheet features (bits of SheetChange.parts).
export const SHEET_PARTS = {
  sizes: 1 << 0,
  hidden: 1 << 1,
  merges: 1 << 2,
  freeze: 1 << 3,
  filter: 1 << 4,
  conditionalFormats: 1 << 5,
  validations: 1 << 6,
  comments: 1 << 7,
  objects: 1 << 8,
  charts: 1 << 9,
  sparklines: 1 << 10,
  pivots: 1 << 11,
  tables: 1 << 12,
  protection: 1 << 13,
  layout: 1 << 14,
  scenarios: 1 << 15,
  other: 2 ** 31,
} as const;

// Workbook-wide parts (bits of ChangeSet.workbook).
export const WORKBOOK_PARTS = { sheets: 1, names: 2, properties: 4 } as const;

export interface CellChange {
  sheet: string;
  range: RangeRecord;
  parts: number;
}

export interface LineChange {
  sheet: string;
  axis: 'row' | 'col';
  index: number;
  count: number;
  deleted: boolean;
}

export interface SheetChange {
  sheet: string;
  parts: number;
}

export interface ChangeSet {
  fromRevision: number;
  toRevision: number;
  // Everything may have changed: a load, a reset, or a revision older than the core keeps.
  all: boolean;
  workbook: number;
  cells: CellChange[];
  lines: LineChange[];
  sheets: SheetChange[];
}

// A cell input as typed: read as a number, date, percentage, logical, formula or text; null clears.
export type CellInput = string | number | boolean | null;

export interface CellInputsArgs {
  sheet: string;
  row: number;
  col: number;
  rows: CellInput[][];
  // Stored as given instead of read as typed input: a text stays a text.
  values?: boolean;
}

export interface CellInputsWritten {
  cells: number;
  range: RangeRecord;
}

// The core's limits and defaults (the one source of the constants the editor also exports).
export interface CoreLimits {
  maxRows: number;
  maxCols: number;
  defaultColWidth: number;
  defaultRowHeight: number;
  maxRowHeight: number;
  maxScenarios: number;
  maxScenarioInputs: number;
  maxScenarioName: number;
  maxScenarioValue: number;
  maxStyledCells: number;
  maxDefinedNames: number;
}

export interface CoreCommands {
  setCellInputs: { args: CellInputsArgs; result: CellInputsWritten };
  changesSince: { args: { since: number }; result: ChangeSet };
  coreLimits: { args: Record<string, never>; result: CoreLimits };
}

export type CoreCommandName = keyof CoreCommands;
export type CommandArgs<K extends CoreCommandName> = CoreCommands[K]['args'];
export type CommandResult<K extends CoreCommandName> = CoreCommands[K]['result'];

export type CommandAnswer<K extends CoreCommandName> =
  | { ok: true; result: CommandResult<K>; revision: number; changes: ChangeSet }
  | { ok: false; error: string; revision?: number; changes?: ChangeSet };

export interface CoreCommandModule extends EngineModule {
  runCoreCommand(model: object, engine: object | null, name: string, args: string): string;
  coreCommandNames(): string;
}

export function hasCoreCommands(module: EngineModule): module is CoreCommandModule {
  return typeof Reflect.get(module, 'runCoreCommand') === 'function';
}

export class CoreCommandRunner {
  readonly #module: CoreCommandModule;
  readonly #model: WorkbookModel;
  readonly #engine: CalculationEngine | null;

  constructor(module: CoreCommandModule, model: WorkbookModel, engine: CalculationEngine | null = null) {
    this.#module = module;
    this.#model = model;
    this.#engine = engine;
  }

  // The operations the engine module knows.
  names(): string[] {
    const text = this.#module.coreCommandNames();
    return text ? text.split('\n') : [];
  }

  run<K extends CoreCommandName>(name: K, args: CommandArgs<K>): CommandAnswer<K> {
    let text: string;
    try {
      text = this.#module.runCoreCommand(
        this.#model.nativeHandle(),
        this.#engine ? this.#engine.nativeHandle() : null,
        name,
        JSON.stringify(args) ?? 'null',
      );
    } catch (error) {
      // An allocation the module could not get ended it: a refusal with a message, not a throw.
      if (isEngineAbort(error)) return { ok: false, error: engineAbortText() };
      throw error;
    }
    return JSON.parse(text) as CommandAnswer<K>;
  }
}

export function sheetIdOf(sheet: SheetRef): string {
  return typeof sheet === 'string' ? sheet : sheet.id;
}
