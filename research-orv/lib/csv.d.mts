// Types of csv.mjs for the TypeScript tools that share it.
export function csvField(value: unknown): string;
export function csvLine(fields: unknown[]): string;
export function csvFromRecords(rows: Record<string, unknown>[], fixedColumns?: string[]): string;
export function parseCsv(text: string): string[][];
export function csvRecords(text: string): Record<string, string>[];
