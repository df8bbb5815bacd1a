// The what-if tools in the core: goal seek, the solver and data tables, each one call that runs
// every trial on a copy of the workbook. The records mirror engine/include/tavro/analysis/what_if.hpp.
import type { RangeRecord } from '../workbook-model';

export interface AnalysisCell {
  // Sheet id; "" means the command's sheet.
  sheet: string;
  row: number;
  col: number;
}

export interface GoalSeekArgs {
  sheet: string;
  setCell: AnalysisCell;
  target: number;
  changingCell: AnalysisCell;
  tolerance: number | null;
  maxIterations: number | null;
}

export interface GoalSeekFound {
  success: boolean;
  reason: string;
  iterations: number;
  value: number;
  objective: number | null;
  error: number | null;
}

export type SolverRelation = '<=' | '>=' | '=';

export interface SolverConstraintCells {
  lhs: AnalysisCell;
  relation: SolverRelation;
  rhs: number | null;
  rhsCell: AnalysisCell | null;
}

export interface SolveArgs {
  sheet: string;
  objective: AnalysisCell;
  variables: AnalysisCell[];
  mode: 'min' | 'max' | 'value';
  target: number;
  method: 'nonlinear' | 'simplex';
  nonNegative: boolean;
  variableTypes: ('continuous' | 'integer' | 'binary')[];
  constraints: SolverConstraintCells[];
  tolerance: number | null;
  maxIterations: number | null;
  maxNodes: number | null;
  sensitivity: boolean;
}

export interface VariableSensitivity {
  index: number;
  finalValue: number;
  objectiveCoefficient: number;
  reducedCost: number;
  lowerBound: number | null;
  upperBound: number | null;
}

export interface ConstraintSensitivity {
  index: number;
  relation: SolverRelation | 'invalid';
  rhs: number;
  finalGap: number;
  slack: number;
  binding: boolean;
  shadowPrice: number;
}

export interface SolveFound {
  success: boolean;
  // "converged", "optimal", "iteration-limit", "non-linear-model", "unbounded", "infeasible",
  // "node-limit", "nonlinear-integer", "stopped", and the verification reasons.
  reason: string;
  detail: string;
  method: 'nonlinear' | 'simplex-lp' | '';
  iterations: number;
  initial: number[];
  values: number[];
  objective: number | null;
  violation: number | null;
  nodes: number | null;
  optimal: boolean | null;
  verifiedConstraints: { lhs: number; rhs: number }[];
  relaxationObjective: number | null;
  sensitivity: { method: string; variables: VariableSensitivity[]; constraints: ConstraintSensitivity[] } | null;
}

export type DataTableValue = number | string | boolean | null;

export interface DataTableArgs {
  sheet: string;
  rowInput: AnalysisCell | null;
  colInput: AnalysisCell | null;
  rowValues: DataTableValue[];
  colValues: DataTableValue[];
  formulas: AnalysisCell[];
  resultArea: RangeRecord | null;
}

export interface DataTableFound {
  success: boolean;
  // "non-scalar" when a result is not one number, text or logical; "validation" when a "stop"
  // rule of the result area refuses a result.
  reason: string;
  rows: DataTableValue[][];
}

declare module '../core-commands' {
  interface CoreCommands {
    goalSeekCells: { args: GoalSeekArgs; result: GoalSeekFound };
    solveCells: { args: SolveArgs; result: SolveFound };
    dataTableCells: { args: DataTableArgs; result: DataTableFound };
  }
}

// The solver model a sheet keeps for the next run: objective and variables, mode and target,
// method, reports, and constraints on cells ({kind: "number", value} or {kind: "cell", ref}) or
// int/bin constraints on a range.
export interface SolverModelRecord {
  objective: { row: number; col: number };
  variables: RangeRecord;
  mode: 'max' | 'min' | 'value';
  target: number;
  method: 'simplex' | 'nonlinear';
  nonNegative: boolean;
  reports: { answer: boolean; sensitivity: boolean };
  constraints: (
    | { relation: SolverRelation; lhs: { row: number; col: number }; rhs: { kind: 'number'; value: number } | { kind: 'cell'; ref: { row: number; col: number } } }
    | { relation: 'int' | 'bin'; range: RangeRecord }
  )[];
}

declare module '../core-commands' {
  interface CoreCommands {
    setSolverModel: { args: { sheet: string; solverModel: SolverModelRecord | null }; result: boolean };
  }
}

// Results of formula cells with some inputs changed on a copy of the workbook (scenarios).
export interface ValuesWithInputsArgs {
  sheet: string;
  inputs: { cell: AnalysisCell; value: DataTableValue }[];
  results: AnalysisCell[];
}

declare module '../core-commands' {
  interface CoreCommands {
    // inputsPass: false when a "stop" validation rule refuses an input (all inputs in place).
    valuesWithInputs: { args: ValuesWithInputsArgs; result: { values: DataTableValue[]; inputsPass: boolean } };
  }
}
