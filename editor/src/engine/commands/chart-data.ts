// A chart's data read in the core (engine/boundary/src/commands/chart_commands.cpp): one call
// per chart over its source range or its imported series references.

export interface ChartDataArgs {
  // The sheet holding the chart; the chart's own sourceSheetId wins when set.
  sheet: string;
  // The stored chart record, or a draft from the chart dialog.
  chart: unknown;
}

export interface ChartDataResult {
  categories: string[];
  series: { name: string; values: (number | null)[]; xValues?: (number | null)[] }[];
  sourceCells: number;
  // Some value is calculated: the chart follows edits outside its range too.
  formulas: boolean;
}

declare module '../core-commands' {
  interface CoreCommands {
    chartData: { args: ChartDataArgs; result: ChartDataResult };
  }
}
