// Data ▸ What-If Analysis ▸ Scenario Manager: named sets of input values for one sheet, saved,
// deleted, applied (tried on a copy first, then written as one entry) and compared by the
// results of up to 16 formula cells, each computed on a copy of the workbook.
import { createDialog } from '../../../ui/kit/dialog';
import { t } from '../../../ui/texts';
import type { SheetsApp } from '../feature';
import { cellRef } from '../../view/formula-refs';
import { field, select, statusLine } from '../what-if/dialog-parts';
import { cellFacts, parseCell, type Cell } from '../what-if/input-cells';
import type { ScenarioInput, ScenarioRecord } from './scenario-commands';

export const MAX_SCENARIOS = 32;
export const MAX_INPUTS = 32;
export const MAX_NAME = 80;
export const MAX_VALUE = 32767;
export const MAX_COMPARED = 16;

export function scenariosOf(app: SheetsApp, sheet: string): Required<ScenarioRecord>[] {
  const list = app.session.model.sheetById(sheet)?.['scenarios'];
  return Array.isArray(list) ? (list as unknown as Required<ScenarioRecord>[]) : [];
}

// An entry of the form read as typed input: empty clears, TRUE/FALSE, a number, else the text.
export function readValue(text: string, textFormat: boolean): ScenarioInput['value'] | undefined {
  if (text === '') return null;
  if (text.startsWith('=')) return undefined;
  if (textFormat) return text;
  const upper = text.trim().toUpperCase();
  if (upper === 'TRUE' || upper === 'FALSE') return upper === 'TRUE';
  const n = Number(text.trim().replace(',', '.'));
  return text.trim() !== '' && Number.isFinite(n) ? n : text;
}

export interface ScenarioForm {
  id: string | null;
  name: string;
  rows: { address: string; value: string }[];
}

// The record to save, or the refusal.
export function checkScenario(app: SheetsApp, sheet: string, form: ScenarioForm): ScenarioRecord | string {
  const name = form.name.trim();
  const others = scenariosOf(app, sheet).filter((s) => s.id !== form.id);
  if (!name || name.length > MAX_NAME || others.some((s) => s.name.toLowerCase() === name.toLowerCase()) || (!form.id && others.length >= MAX_SCENARIOS)) {
    return t('scenario.badName', 'Enter a unique name and keep at most 32 scenarios on this sheet.');
  }
  const seen = new Set<string>();
  const inputs: ScenarioInput[] = [];
  if (form.rows.length < 1 || form.rows.length > MAX_INPUTS) return t('scenario.badAddresses', 'Enter distinct input cell addresses from this sheet and use values in place of formulas.');
  for (const row of form.rows) {
    const cell = parseCell(row.address);
    const key = cell ? `${cell.row}:${cell.col}` : '';
    if (!cell || seen.has(key) || row.value.length > MAX_VALUE) {
      return t('scenario.badAddresses', 'Enter distinct input cell addresses from this sheet and use values in place of formulas.');
    }
    seen.add(key);
    const facts = cellFacts(app.session, sheet, cell);
    if (facts.formula || facts.merged || facts.table || facts.spill) {
      return t('scenario.badCells', 'Choose input cells outside formulas, merged cells, tables, pivot tables and spilled ranges.');
    }
    const value = readValue(row.value, facts.textFormat);
    if (value === undefined) return t('scenario.badAddresses', 'Enter distinct input cell addresses from this sheet and use values in place of formulas.');
    inputs.push({ ref: cell, value });
  }
  return form.id ? { id: form.id, name, inputs } : { name, inputs };
}

// Whether every input of the scenario can still take a value.
// Every input still takes a value, and with all of them written on a copy no "stop" validation
// rule refuses one.
export function applicable(app: SheetsApp, sheet: string, scenario: ScenarioRecord): boolean {
  const available = scenario.inputs.every((input) => {
    const facts = cellFacts(app.session, sheet, input.ref);
    return !facts.formula && !facts.merged && !facts.table && !facts.spill;
  });
  if (!available) return false;
  const tried = app.session.runner.run('valuesWithInputs', {
    sheet,
    inputs: scenario.inputs.map((input) => ({ cell: { sheet: '', ...input.ref }, value: input.value })),
    results: [],
  });
  return tried.ok && tried.result.inputsPass;
}

export function parseCompared(text: string): Cell[] | null {
  const parts = text.split(/[\s,;]+/).filter(Boolean);
  if (parts.length === 0 || parts.length > MAX_COMPARED) return null;
  const cells: Cell[] = [];
  const seen = new Set<string>();
  for (const part of parts) {
    const cell = parseCell(part);
    if (!cell || seen.has(`${cell.row}:${cell.col}`)) return null;
    seen.add(`${cell.row}:${cell.col}`);
    cells.push(cell);
  }
  return cells;
}

function shown(value: unknown): string {
  if (value === null || value === undefined) return '';
  if (typeof value === 'boolean') return value ? 'TRUE' : 'FALSE';
  return String(value);
}

export function openScenarioDialog(app: SheetsApp): void {
  const selection = app.session.selection;
  const sheet = selection.sheetId;
  const doc = app.doc;
  const dialog = createDialog({
    title: t('scenario.manager', 'Scenario Manager'),
    cardClass: 'what-if-dialog scenario-dialog',
    showApply: false,
    labels: { cancel: t('dialog.close', 'Close') },
    document: doc,
  });
  const body = dialog.body;
  const picker = select<string>(doc, [['', t('scenario.new', 'New scenario')]], '');
  picker.setAttribute('aria-label', t('scenario.manager', 'Scenario Manager'));
  body.append(picker);
  const name = field(doc, body, t('scenario.name', 'Name'), '', MAX_NAME);
  const inputsHeading = doc.createElement('h3');
  inputsHeading.textContent = t('scenario.inputs', 'Input cells');
  const inputs = doc.createElement('div');
  inputs.className = 'what-if-constraints';
  const rows: { address: HTMLInputElement; value: HTMLInputElement; element: HTMLElement }[] = [];
  let dirty = false;
  const addInput = doc.createElement('button');
  addInput.type = 'button';
  addInput.className = 'tavro-ui-button';
  addInput.textContent = t('scenario.addInput', 'Add input');
  const addRow = (address: string, value: string): void => {
    if (rows.length >= MAX_INPUTS) return;
    const element = doc.createElement('div');
    element.className = 'what-if-constraint scenario-input';
    const a = doc.createElement('input');
    a.className = 'tavro-ui-input';
    a.placeholder = t('scenario.address', 'A1');
    a.value = address;
    a.maxLength = 16;
    const v = doc.createElement('input');
    v.className = 'tavro-ui-input';
    v.placeholder = t('scenario.valuePlaceholder', 'Value (blank clears the cell)');
    v.value = value;
    v.maxLength = MAX_VALUE;
    const remove = doc.createElement('button');
    remove.type = 'button';
    remove.className = 'tavro-ui-button';
    remove.textContent = t('scenario.removeInput', 'Remove');
    const entry = { address: a, value: v, element };
    remove.addEventListener('click', () => {
      if (rows.length <= 1) return;
      rows.splice(rows.indexOf(entry), 1);
      element.remove();
      dirty = true;
    });
    for (const input of [a, v]) input.addEventListener('input', () => (dirty = true));
    element.append(a, v, remove);
    inputs.insertBefore(element, addInput);
    rows.push(entry);
  };
  addInput.addEventListener('click', () => {
    addRow('', '');
    dirty = true;
  });
  inputs.append(addInput);
  name.addEventListener('input', () => (dirty = true));
  const status = statusLine(doc, body);
  const comparison = doc.createElement('div');
  comparison.className = 'scenario-comparison';
  body.append(inputsHeading, inputs);
  const compareCells = field(doc, body, t('scenario.resultCells', 'Result cells'), '', 200);
  body.append(comparison, status.element);

  const fill = (id: string): void => {
    const scenario = scenariosOf(app, sheet).find((s) => s.id === id);
    name.value = scenario?.name ?? '';
    for (const r of rows) r.element.remove();
    rows.length = 0;
    if (scenario) for (const input of scenario.inputs) addRow(cellRef(input.ref.row, input.ref.col), shown(input.value));
    else addRow(cellRef(selection.active.row, selection.active.col), '');
    dirty = false;
  };
  const refreshList = (keep: string): void => {
    picker.replaceChildren();
    const fresh = doc.createElement('option');
    fresh.value = '';
    fresh.textContent = t('scenario.new', 'New scenario');
    picker.append(fresh);
    for (const s of scenariosOf(app, sheet)) {
      const option = doc.createElement('option');
      option.value = s.id;
      option.textContent = s.name;
      picker.append(option);
    }
    picker.value = keep;
    fill(picker.value);
  };
  picker.addEventListener('change', () => {
    fill(picker.value);
    status.clear();
  });

  const button = (key: string, fallback: string, run: () => void): void => {
    const b = doc.createElement('button');
    b.type = 'button';
    b.className = 'tavro-ui-button';
    b.textContent = t(key, fallback);
    b.addEventListener('click', run);
    dialog.footer.append(b);
  };
  button('scenario.save', 'Save', () => {
    const checked = checkScenario(app, sheet, { id: picker.value || null, name: name.value, rows: rows.map((r) => ({ address: r.address.value, value: r.value.value })) });
    if (typeof checked === 'string') return void status.error(checked);
    const result = app.dispatch({ type: 'saveScenario', sheet, scenario: checked });
    if (!result.ok) return void status.error(result.reason);
    const saved = scenariosOf(app, sheet).find((s) => s.name === checked.name);
    refreshList(saved?.id ?? '');
    status.info(t('scenario.saved', 'Scenario saved.'));
  });
  button('scenario.delete', 'Delete', () => {
    if (!picker.value) return;
    const result = app.dispatch({ type: 'deleteScenario', sheet, id: picker.value });
    if (!result.ok) return void status.error(result.reason);
    refreshList('');
    status.info(t('scenario.deleted', 'Scenario deleted.'));
  });
  button('scenario.apply', 'Apply', () => {
    const scenario = scenariosOf(app, sheet).find((s) => s.id === picker.value);
    if (!scenario) return void status.error(t('scenario.noScenario', 'Save a scenario first.'));
    if (dirty) return void status.error(t('scenario.saveFirst', 'Save the changes before applying this scenario.'));
    if (!applicable(app, sheet, scenario)) return void status.error(t('scenario.unavailable', 'One or more input cells are unavailable or fail data validation.'));
    const result = app.dispatch({
      type: 'whatIfResult',
      label: t('scenario.applyLabel', 'Apply scenario'),
      sheet,
      blocks: scenario.inputs.map((input) => ({ row: input.ref.row, col: input.ref.col, rows: [[input.value]] })),
    });
    if (!result.ok) return void status.error(result.reason);
    app.hooks.helpAnalysisEvent?.('scenarioApply', { name: scenario.name });
    app.toast(t('scenario.applied', 'Scenario applied.'), 'info');
    dialog.close('apply');
  });
  button('scenario.compare', 'Compare', () => {
    const cells = parseCompared(compareCells.value);
    if (!cells || !cells.every((cell) => cellFacts(app.session, sheet, cell).formula)) {
      return void status.error(t('scenario.badCompare', 'Enter up to 16 distinct addresses of formula cells on this sheet.'));
    }
    status.clear();
    const results = cells.map((cell) => ({ sheet: '', ...cell }));
    const table = doc.createElement('table');
    const head = doc.createElement('tr');
    for (const text of ['', ...cells.map((c) => cellRef(c.row, c.col))]) {
      const th = doc.createElement('th');
      th.textContent = text;
      head.append(th);
    }
    table.append(head);
    const line = (label: string, values: string[] | null): void => {
      const tr = doc.createElement('tr');
      const th = doc.createElement('th');
      th.textContent = label;
      tr.append(th);
      if (values === null) {
        const td = doc.createElement('td');
        td.colSpan = cells.length;
        td.textContent = t('scenario.unavailable', 'One or more input cells are unavailable or fail data validation.');
        tr.append(td);
      } else {
        for (const value of values) {
          const td = doc.createElement('td');
          td.textContent = value;
          tr.append(td);
        }
      }
      table.append(tr);
    };
    line(t('scenario.current', 'Current values'), cells.map((c) => shown(app.session.calcEngine.evaluateCell(sheet, c.row, c.col))));
    for (const scenario of scenariosOf(app, sheet)) {
      if (!applicable(app, sheet, scenario)) {
        line(scenario.name, null);
        continue;
      }
      const answer = app.session.runner.run('valuesWithInputs', {
        sheet,
        inputs: scenario.inputs.map((input) => ({ cell: { sheet: '', ...input.ref }, value: input.value })),
        results,
      });
      line(scenario.name, answer.ok ? answer.result.values.map(shown) : null);
    }
    comparison.replaceChildren(table);
    app.hooks.helpAnalysisEvent?.('scenarioCompare', { outputs: cells.map((c) => cellRef(c.row, c.col)).sort() });
  });
  refreshList('');
  name.focus();
}
