// Formula aids that only read text: the name being typed at the caret, the function call the
// caret is in, the candidates offered for a typed name and the signature of a function.
import type { FunctionSignature } from '../../engine/commands/function-list';
import { insideString } from './formula-refs';

export interface AssistCandidate {
  // As typed in formulas.
  name: string;
  // What replaces the typed name: "SUM(" for a function, the name itself otherwise.
  insert: string;
  // "SUM(number1, [number2], …)"; a defined name without parameters shows its name only.
  signature: string;
  description: string;
  // The argument text between the parentheses; null when unknown or not a function.
  args: string | null;
  kind: 'function' | 'name';
}

// A defined name as the model stores it (only the fields read here).
export interface NameRecord {
  name?: unknown;
  scope?: unknown;
  scopeSheetId?: unknown;
  description?: unknown;
  formula?: unknown;
}

const NAME_CHAR = /[\p{L}\p{N}_.\\]/u;
const NAME_START = /[\p{L}_\\]/u;
const BEFORE_TOKEN = new Set(['=', '+', '-', '*', '/', '^', '&', ',', '(', '<', '>', ';']);
export const MAX_CANDIDATES = 12;
// Offered first, in this order, before the rest of the library.
const FIRST_FUNCTIONS = ['SUM', 'AVERAGE', 'COUNT', 'MIN', 'MAX'];

function isFormula(text: string): boolean {
  return /^\s*=/.test(text);
}

// The name being typed at the caret: it may continue after the caret, and is not a sheet name
// ("Sheet1!") or a function already followed by its parenthesis.
export function tokenAtCaret(text: string, caret: number): { start: number; end: number; token: string } | null {
  if (!isFormula(text) || caret <= text.indexOf('=') || insideString(text, caret)) return null;
  let start = caret;
  while (start > 0 && NAME_CHAR.test(text[start - 1] ?? '')) start--;
  if (start === caret) return null;
  // A run starting with a digit ("2.5") is a number, not a name.
  if (!NAME_START.test(text[start] ?? '')) return null;
  const before = text[start - 1] ?? '';
  const formulaStart = start === text.indexOf('=') + 1;
  if (!formulaStart && !BEFORE_TOKEN.has(before) && !/\s/.test(before)) return null;
  let end = caret;
  while (end < text.length && NAME_CHAR.test(text[end] ?? '')) end++;
  const next = text[end] ?? '';
  if (next === '!' || next === '(') return null;
  return { start, end, token: text.slice(start, end) };
}

export interface ActiveCall {
  name: string;
  // Zero-based index of the argument the caret is in.
  argument: number;
  // Where the call's "(" stands.
  open: number;
}

// The innermost open call with a name around the caret: "(" and ")" outside strings are counted,
// "," and ";" separate arguments.
export function activeCall(text: string, caret: number): ActiveCall | null {
  if (!isFormula(text)) return null;
  const stack: { name: string; argument: number; open: number }[] = [];
  let inside = false;
  const upto = Math.min(caret, text.length);
  for (let i = text.indexOf('=') + 1; i < upto; i++) {
    const ch = text[i] ?? '';
    if (ch === '"') {
      inside = !inside;
      continue;
    }
    if (inside) continue;
    if (ch === '(') {
      let s = i;
      while (s > 0 && NAME_CHAR.test(text[s - 1] ?? '')) s--;
      const name = NAME_START.test(text[s] ?? '') ? text.slice(s, i) : '';
      stack.push({ name: name.toUpperCase(), argument: 0, open: i });
    } else if (ch === ')') {
      stack.pop();
    } else if ((ch === ',' || ch === ';') && stack.length > 0) {
      const top = stack[stack.length - 1];
      if (top) top.argument++;
    }
  }
  if (inside) return null;
  for (let i = stack.length - 1; i >= 0; i--) {
    const call = stack[i];
    if (call && call.name !== '') return call;
  }
  return null;
}

// The argument text of a core hint "ROUND(number, num_digits)" → "number, num_digits".
export function argsOfHint(hint: string): string | null {
  const open = hint.indexOf('(');
  if (open < 0 || !hint.endsWith(')')) return null;
  return hint.slice(open + 1, -1);
}

// The parameter names of a LAMBDA formula "=LAMBDA(x, y, x+y)" → ["x", "y"]; null when the
// formula is no LAMBDA.
export function lambdaParameters(formula: string): string[] | null {
  const m = /^\s*=\s*LAMBDA\s*\(/i.exec(formula);
  if (!m) return null;
  const parts: string[] = [];
  let depth = 0;
  let inside = false;
  let from = m[0].length;
  for (let i = from; i < formula.length; i++) {
    const ch = formula[i] ?? '';
    if (ch === '"') inside = !inside;
    if (inside) continue;
    if (ch === '(') depth++;
    else if (ch === ')') {
      if (depth === 0) {
        parts.push(formula.slice(from, i).trim());
        break;
      }
      depth--;
    } else if ((ch === ',' || ch === ';') && depth === 0) {
      parts.push(formula.slice(from, i).trim());
      from = i + 1;
    }
  }
  // The last part is the body.
  return parts.slice(0, -1).filter((p) => p !== '');
}

export interface CatalogTexts {
  // Argument texts and descriptions of the formula-assist table, by function name.
  args(name: string): string | null;
  description(name: string): string | null;
  functionsLabel: string;
  workbookLabel: string;
  sheetLabel: string;
}

// Every candidate for autocomplete: the defined names visible from the sheet, then the built-in
// functions (the common five first), without duplicates and without names a defined name took.
export function buildCatalog(functions: readonly FunctionSignature[], names: readonly NameRecord[], sheetId: string, texts: CatalogTexts): AssistCandidate[] {
  const out: AssistCandidate[] = [];
  const taken = new Set<string>();
  // A sheet's own name hides a workbook name of the same spelling.
  const visible = names.filter((n) => typeof n.name === 'string' && (n.scope !== 'worksheet' || n.scopeSheetId === sheetId));
  visible.sort((a, b) => (a.scope === 'worksheet' ? 0 : 1) - (b.scope === 'worksheet' ? 0 : 1));
  for (const record of visible) {
    const name = String(record.name);
    const key = name.toUpperCase();
    if (taken.has(key)) continue;
    taken.add(key);
    const params = typeof record.formula === 'string' ? lambdaParameters(record.formula) : null;
    const described = typeof record.description === 'string' && record.description !== '' ? record.description : null;
    const scope = record.scope === 'worksheet' ? texts.sheetLabel : texts.workbookLabel;
    if (params) {
      const args = params.join(', ');
      out.push({ name, insert: `${name}(`, signature: `${name}(${args})`, description: described ?? scope, args, kind: 'function' });
    } else {
      out.push({ name, insert: name, signature: name, description: described ?? scope, args: null, kind: 'name' });
    }
  }
  const byName = new Map(functions.map((f) => [f.name.toUpperCase(), f]));
  const order = [...FIRST_FUNCTIONS.filter((n) => byName.has(n)), ...functions.map((f) => f.name.toUpperCase())];
  for (const key of order) {
    if (taken.has(key)) continue;
    taken.add(key);
    const f = byName.get(key);
    if (!f) continue;
    const args = texts.args(key) ?? argsOfHint(f.hint);
    out.push({
      name: f.name,
      insert: `${f.name}(`,
      signature: `${f.name}(${args ?? '…'})`,
      description: texts.description(key) ?? texts.functionsLabel,
      args,
      kind: 'function',
    });
  }
  return out;
}

// The candidates starting with the token (case-insensitive): an exact match first, then by name.
export function matchCandidates(catalog: readonly AssistCandidate[], token: string, limit = MAX_CANDIDATES): AssistCandidate[] {
  const key = token.toUpperCase();
  if (key === '') return [];
  const hits = catalog.filter((c) => c.name.toUpperCase().startsWith(key));
  hits.sort((a, b) => {
    const ea = a.name.toUpperCase() === key ? 0 : 1;
    const eb = b.name.toUpperCase() === key ? 0 : 1;
    if (ea !== eb) return ea - eb;
    const na = a.name.toUpperCase();
    const nb = b.name.toUpperCase();
    return na < nb ? -1 : na > nb ? 1 : 0;
  });
  return hits.slice(0, limit);
}

// The text with the candidate in place of the typed name, and the caret after it. A function
// whose "(" already follows is not given a second one.
export function acceptCandidate(text: string, token: { start: number; end: number }, candidate: AssistCandidate): { text: string; caret: number } {
  let insert = candidate.insert;
  if (insert.endsWith('(') && text[token.end] === '(') insert = insert.slice(0, -1);
  const next = text.slice(0, token.start) + insert + text.slice(token.end);
  const caret = token.start + insert.length + (insert === candidate.insert ? 0 : 1);
  return { text: next, caret };
}

// The arguments of an argument text, split at the top-level commas ("number1, [number2], …").
export function splitArgs(args: string): string[] {
  return args === '' ? [] : args.split(',').map((a) => a.trim());
}

// Which of the listed arguments the caret's argument index stands for: past the end of a list
// ending in "…", the repeating one before the ellipsis.
export function highlightedArg(args: string, argument: number): number {
  const list = splitArgs(args);
  if (list.length === 0) return -1;
  if (argument < list.length && list[argument] !== '…') return argument;
  if (list[list.length - 1] === '…') return Math.max(0, list.length - 2);
  return -1;
}
