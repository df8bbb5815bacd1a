// The built-in functions with their argument names, for formula autocomplete. The records
// mirror engine/include/tavro/function_catalog.hpp.

export interface FunctionArgument {
  name: string;
  optional: boolean;
}

export interface FunctionSignature {
  // Upper case, as typed in formulas (FORECAST.ETS).
  name: string;
  arguments: FunctionArgument[];
  // "…" stands after this many arguments (the group before it may repeat); -1 when nothing
  // repeats.
  ellipsisAt: number;
  // The call as shown to the user, e.g. "ROUND(number, num_digits)".
  hint: string;
}

export interface FunctionListResult {
  // Sorted by name.
  functions: FunctionSignature[];
}

declare module '../core-commands' {
  interface CoreCommands {
    functionList: { args: Record<string, never>; result: FunctionListResult };
  }
}
