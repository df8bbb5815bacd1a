// The formula engine service. For now it reports the engine version and the sheet limits and error
// texts every other component relies on; formula operations join it here.
import type { EngineModule } from './load-engine';

export const MAX_ROWS = 1048576;
export const MAX_COLS = 16384;

export const ERR = {
  DIV0: '#DIV/0!',
  VALUE: '#VALUE!',
  REF: '#REF!',
  NAME: '#NAME?',
  CYCLE: '#CYCLE!',
  NUM: '#NUM!',
  NA: '#N/A',
  CALC: '#CALC!',
  SPILL: '#SPILL!',
} as const;

export interface FormulaEngine {
  readonly MAX_ROWS: number;
  readonly MAX_COLS: number;
  readonly ERR: typeof ERR;
  engineVersion(): string;
}

export function createFormulaEngine(module: EngineModule): FormulaEngine {
  return {
    MAX_ROWS,
    MAX_COLS,
    ERR,
    engineVersion: () => module.engineVersion(),
  };
}
