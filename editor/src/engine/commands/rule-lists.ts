// The core's cuts of a sheet's rule lists: conditional formats or validation cleared from ranges,
// and a validation rule replacing what covered its range.
import type { JsonRecord, RangeRecord } from '../workbook-model';

export interface RuleCutArgs {
  sheet: string;
  ranges: RangeRecord[];
}

export interface ValidationApplyArgs {
  sheet: string;
  range: RangeRecord;
  rule: JsonRecord;
}

export interface SourceQuery {
  sheet: string;
  source: string;
}

export interface SourceItems {
  // Literal items, or a range on an existing sheet.
  resolved: boolean;
  isRange: boolean;
  cells: number;
  items: string[];
}

export interface RuleCount {
  rules: number;
}

declare module '../core-commands' {
  interface CoreCommands {
    clearConditionalFormats: { args: RuleCutArgs; result: RuleCount };
    clearDataValidation: { args: RuleCutArgs; result: RuleCount };
    applyDataValidation: { args: ValidationApplyArgs; result: RuleCount };
    validationSourceItems: { args: SourceQuery; result: SourceItems };
  }
}
