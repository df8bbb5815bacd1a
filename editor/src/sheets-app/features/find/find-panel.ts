// The Find and Replace panel over the sheet (Ctrl+F, Ctrl+H). The core searches raw and
// displayed texts of the current sheet in one call; matches are ordered by row, then column.
import type { FindOptions, FoundCell } from '../../../engine/commands/range-commands';
import { t, tf } from '../../../ui/texts';
import { withMerges, type Selection } from '../../view/selection';
import type { SheetsApp } from '../feature';
import { lastReplaceCount } from './replace-command';

const MAX_MATCHES = 100000;

export interface FindPanel {
  open(replace: boolean): void;
  close(): void;
  readonly element: HTMLElement;
}

function checkbox(doc: Document, name: string): { label: HTMLLabelElement; input: HTMLInputElement; text: HTMLSpanElement } {
  const label = doc.createElement('label');
  label.className = 'find-option';
  const input = doc.createElement('input');
  input.type = 'checkbox';
  input.name = name;
  const text = doc.createElement('span');
  label.append(input, text);
  return { label, input, text };
}

function textButton(doc: Document, name: string): HTMLButtonElement {
  const b = doc.createElement('button');
  b.type = 'button';
  b.className = 'tavro-ui-button';
  b.name = name;
  return b;
}

export function createFindPanel(app: SheetsApp): FindPanel {
  const doc = app.doc;
  const panel = doc.createElement('section');
  panel.className = 'find-panel';
  panel.hidden = true;
  panel.setAttribute('role', 'search');
  const heading = doc.createElement('h2');
  heading.className = 'find-title';
  heading.id = 'find-panel-title';
  panel.setAttribute('aria-labelledby', heading.id);
  const query = doc.createElement('input');
  query.type = 'text';
  query.name = 'find';
  query.spellcheck = false;
  const replacement = doc.createElement('input');
  replacement.type = 'text';
  replacement.name = 'replace';
  replacement.spellcheck = false;
  const matchCase = checkbox(doc, 'matchCase');
  const wholeWords = checkbox(doc, 'wholeWords');
  const previous = textButton(doc, 'previous');
  const next = textButton(doc, 'next');
  const replaceOne = textButton(doc, 'replaceOne');
  const replaceAll = textButton(doc, 'replaceAll');
  const close = textButton(doc, 'close');
  const counter = doc.createElement('output');
  counter.className = 'find-counter';
  counter.setAttribute('aria-live', 'polite');
  const replaceRow = doc.createElement('div');
  replaceRow.className = 'find-row find-replace-row';
  replaceRow.append(replacement, replaceOne, replaceAll);
  const findRow = doc.createElement('div');
  findRow.className = 'find-row';
  findRow.append(query, previous, next, counter);
  const options = doc.createElement('div');
  options.className = 'find-row';
  options.append(matchCase.label, wholeWords.label, close);
  panel.append(heading, findRow, replaceRow, options);
  (doc.getElementById('sheet-area') ?? doc.body).append(panel);

  let matches: FoundCell[] = [];
  let position = -1;
  let searched: string | null = null;
  let replaceMode = false;

  const relabel = (): void => {
    heading.textContent = replaceMode ? t('replace', 'Replace') : t('find', 'Find');
    query.placeholder = t('findPlaceholder', 'Find what');
    query.setAttribute('aria-label', t('findPlaceholder', 'Find what'));
    replacement.placeholder = t('replacePlaceholder', 'Replace with');
    replacement.setAttribute('aria-label', t('replacePlaceholder', 'Replace with'));
    matchCase.text.textContent = t('matchCase', 'Match case');
    wholeWords.text.textContent = t('wholeWords', 'Whole words only');
    previous.textContent = t('previousItem', 'Previous');
    next.textContent = t('nextItem', 'Next');
    replaceOne.textContent = t('replace', 'Replace');
    replaceAll.textContent = t('replaceAll', 'Replace All');
    close.textContent = t('close', 'Close');
  };

  const optionsNow = (): FindOptions => ({
    text: query.value,
    sheet: app.session.selection.sheetId,
    matchCase: matchCase.input.checked,
    wholeWords: wholeWords.input.checked,
  });
  const signature = (): string => JSON.stringify(optionsNow());
  const showCount = (): void => {
    counter.value = searched === null ? '' : `${position < 0 ? 0 : position + 1} / ${matches.length}`;
  };

  const search = (): void => {
    searched = signature();
    position = -1;
    matches = [];
    if (query.value !== '') {
      const answer = app.session.runner.run('findAll', { options: optionsNow(), limit: MAX_MATCHES });
      matches = answer.ok ? answer.result.matches.filter((m) => m.sheet === app.session.selection.sheetId) : [];
    }
    showCount();
  };

  const show = (index: number): void => {
    const match = matches[index];
    if (!match) return;
    position = index;
    const sheet = app.session.model.sheetById(match.sheet);
    const merges = Array.isArray(sheet?.['merges']) ? (sheet['merges'] as unknown as { minRow: number; maxRow: number; minCol: number; maxCol: number }[]) : [];
    const active = { row: match.row, col: match.col };
    const range = withMerges({ minRow: match.row, maxRow: match.row, minCol: match.col, maxCol: match.col }, merges);
    const selection: Selection = { sheetId: match.sheet, active, range, anchor: { ...active } };
    if (app.grid) app.grid.select(selection, true);
    else app.session.select(selection);
    showCount();
  };

  const move = (step: 1 | -1): void => {
    if (searched !== signature()) search();
    if (matches.length === 0) {
      if (query.value !== '') app.toast(t('noMatches', 'No matches.'));
      return;
    }
    // The first move after a new search goes to the first (or last) match; then it wraps.
    const at = position < 0 ? (step > 0 ? 0 : matches.length - 1) : (position + step + matches.length) % matches.length;
    show(at);
  };

  const replaceCurrent = (): void => {
    if (searched !== signature() || position < 0) {
      move(1);
      return;
    }
    const match = matches[position];
    if (!match) return;
    const keep = position;
    const result = app.dispatch({ type: 'replaceCells', mode: 'one', options: optionsNow(), replacement: replacement.value, row: match.row, col: match.col });
    search();
    if (matches.length === 0) return;
    // The search runs again and the next match is selected; a cell still matching stays next.
    const after = matches.findIndex((m) => m.row > match.row || (m.row === match.row && m.col > match.col));
    show(result.ok ? (after >= 0 ? after : 0) : Math.min(keep, matches.length - 1));
  };

  const replaceEverything = (): void => {
    if (query.value === '') return;
    const result = app.dispatch({ type: 'replaceCells', mode: 'all', options: optionsNow(), replacement: replacement.value, row: 0, col: 0 });
    if (result.ok) {
      const count = lastReplaceCount();
      app.toast(tf(count === 1 ? 'replacementCountOne' : 'replacementCountOther', { count }, count === 1 ? '{count} replacement' : '{count} replacements'));
    }
    search();
  };

  previous.addEventListener('click', () => move(-1));
  next.addEventListener('click', () => move(1));
  replaceOne.addEventListener('click', replaceCurrent);
  replaceAll.addEventListener('click', replaceEverything);
  close.addEventListener('click', () => api.close());
  for (const input of [matchCase.input, wholeWords.input]) input.addEventListener('change', () => {
    searched = null;
    showCount();
  });
  query.addEventListener('input', () => {
    searched = null;
    showCount();
  });
  panel.addEventListener('keydown', (event) => {
    if (event.key === 'Escape') {
      event.preventDefault();
      api.close();
    } else if (event.key === 'Enter' && (event.target === query || event.target === replacement)) {
      event.preventDefault();
      if (event.target === replacement && event.ctrlKey) replaceEverything();
      else if (event.target === replacement) replaceCurrent();
      else move(event.shiftKey ? -1 : 1);
    }
  });
  app.win.addEventListener('tavro:locale-changed', relabel);
  // Edits and sheet changes make the match list stale.
  app.session.events.on('changed', () => {
    searched = null;
    showCount();
  });

  const api: FindPanel = {
    element: panel,
    open(replace) {
      replaceMode = replace;
      replaceRow.hidden = !replace;
      panel.dataset['mode'] = replace ? 'replace' : 'find';
      relabel();
      panel.hidden = false;
      query.focus();
      query.select();
    },
    close() {
      panel.hidden = true;
      app.grid?.focus();
    },
  };
  relabel();
  return api;
}
