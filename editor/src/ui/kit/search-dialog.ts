// The find and replace dialog over a search controller.
import { announce } from '../a11y/live-region';
import { button, el } from './dom';
import { createDialog, type Dialog } from './dialog';
import { createFormField } from './form-field';
import type { SearchController, SearchOptions } from './search';

export interface SearchDialogLabels {
  find?: string;
  findWhat?: string;
  replaceWith?: string;
  findNext?: string;
  findPrevious?: string;
  replace?: string;
  replaceAll?: string;
  matchCase?: string;
  wholeWords?: string;
  scope?: string;
  close?: string;
  noMatches?: string;
  found?: string;
  replaced?: string;
}

export interface SearchDialogOptions {
  controller: SearchController;
  mode?: 'find' | 'replace';
  query?: string;
  scopes?: readonly { value: string; label: string }[];
  labels?: SearchDialogLabels;
  locale?: string;
  onScope?: ((scope: string) => void) | null;
  document?: Document;
}

export interface SearchDialog extends Dialog {
  status: HTMLElement;
}

export function openSearchReplaceDialog(options: SearchDialogOptions): SearchDialog {
  const labels = options.labels ?? {};
  const replaceMode = options.mode === 'replace';
  const dialog = createDialog({
    title: replaceMode ? (labels.replace ?? 'Replace') : (labels.find ?? 'Find'),
    cardClass: 'tavro-ui-search-dialog',
    showApply: false,
    showCancel: false,
    labels: { close: labels.close ?? 'Close' },
    ...(options.document ? { document: options.document } : {}),
  });
  const doc = dialog.card.ownerDocument;
  const query = createFormField(doc, { key: 'query', label: labels.findWhat ?? 'Find what', value: options.query ?? '' });
  const replacement = replaceMode ? createFormField(doc, { key: 'replacement', label: labels.replaceWith ?? 'Replace with' }) : null;
  const matchCase = createFormField(doc, { key: 'matchCase', type: 'checkbox', label: labels.matchCase ?? 'Match case' });
  const wholeWords = createFormField(doc, { key: 'wholeWords', type: 'checkbox', label: labels.wholeWords ?? 'Whole words' });
  const scope = options.scopes && options.scopes.length > 0 ? createFormField(doc, { key: 'scope', type: 'select', label: labels.scope ?? 'Within', options: options.scopes }) : null;
  const status = el(doc, 'p', { className: 'tavro-ui-search-status', attrs: { role: 'status', 'aria-live': 'polite' } });
  dialog.body.append(...[query, replacement, matchCase, wholeWords, scope].filter((f) => f !== null).map((f) => f.element), status);

  const searchOptions = (): SearchOptions => ({
    matchCase: matchCase.read() === true,
    wholeWords: wholeWords.read() === true,
    ...(options.locale ? { locale: options.locale } : {}),
  });
  const say = (text: string): void => {
    status.textContent = text;
    announce(text, doc);
  };
  const sync = (): void => options.controller.setQuery(String(query.read()), searchOptions());
  const find = (backwards: boolean): void => {
    sync();
    const match = backwards ? options.controller.findPrevious() : options.controller.findNext();
    say(match ? (labels.found ?? 'Found.') : (labels.noMatches ?? 'No matches.'));
  };
  const replaceAll = (): void => {
    sync();
    const count = options.controller.replaceAll(String(replacement?.read() ?? ''));
    say((labels.replaced ?? '{count} replaced.').replace('{count}', String(count)));
  };
  const next = button(doc, labels.findNext ?? 'Find next', 'tavro-ui-button tavro-ui-button-primary');
  const previous = button(doc, labels.findPrevious ?? 'Find previous');
  next.addEventListener('click', () => find(false));
  previous.addEventListener('click', () => find(true));
  dialog.footer.append(previous, next);
  if (replaceMode) {
    const one = button(doc, labels.replace ?? 'Replace');
    const all = button(doc, labels.replaceAll ?? 'Replace all');
    one.addEventListener('click', () => {
      sync();
      const match = options.controller.replaceCurrent(String(replacement?.read() ?? ''));
      say(match ? (labels.found ?? 'Found.') : (labels.noMatches ?? 'No matches.'));
    });
    all.addEventListener('click', replaceAll);
    dialog.footer.prepend(one, all);
  }
  scope?.control?.addEventListener('change', () => options.onScope?.(String(scope.read())));
  dialog.card.addEventListener('keydown', (event) => {
    if (event.key !== 'Enter' || event.target instanceof HTMLButtonElement || event.target instanceof HTMLTextAreaElement) return;
    event.preventDefault();
    if (event.ctrlKey && replaceMode) replaceAll();
    else find(event.shiftKey);
  });
  return Object.assign(dialog, { status });
}
