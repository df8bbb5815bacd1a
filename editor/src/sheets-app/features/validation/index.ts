// Data validation in the editor: Data > Data Tools actions, the dialog, the input message of the
// active cell, the drop-down of list rules and the alert cards of refused or warned entries.
// The checks themselves run in the core (typed, pasted and filled input alike).
import { t } from '../../../ui/texts';
import { commitCellText, setValidationAlertPresenter, type ValidationAlert } from '../../view/commit-cell';
import { mergeAt, selectedRanges } from '../../view/selection';
import { sheetValidations } from '../conditional-formats/sheet-rules';
import { sheetRefusal } from '../../session/protection';
import type { Feature, SheetsApp } from '../feature';
import { ValidationDropdown } from './dropdown';
import { NoticeCard } from './notice-card';
import './texts';
import { openValidationDialog } from './validation-dialog';
import { flagField, ruleAt, textField } from './validation-model';

function clearSelectionValidation(app: SheetsApp): void {
  const selection = app.session.selection;
  app.dispatch({ type: 'clearValidation', sheet: selection.sheetId, ranges: selectedRanges(selection) });
  app.grid?.focus();
}

// The grid's overlays for validation: one notice card, one drop-down button and its list.
function installOverlays(app: SheetsApp): void {
  const grid = app.grid;
  const doc = app.doc;
  const viewport = grid?.root.querySelector<HTMLElement>('.grid-viewport');
  const scroller = grid?.root.querySelector<HTMLElement>('.grid-scroll');
  if (!grid || !viewport) return;
  const card = new NoticeCard(doc, () => card.hide());
  const button = doc.createElement('button');
  button.type = 'button';
  button.className = 'tavro-dropdown-button';
  button.setAttribute('aria-label', t('dv.dropdown.button', 'Show allowed values'));
  button.setAttribute('aria-haspopup', 'listbox');
  button.tabIndex = -1;
  button.hidden = true;
  let listCell: { sheet: string; row: number; col: number } | null = null;
  const dropdown = new ValidationDropdown({
    doc,
    choose: (value) => {
      const cell = listCell;
      if (!cell) return;
      commitCellText(app.session, app.dispatch, { error: (m) => app.toast(m, 'error'), info: (m) => app.toast(m, 'info') }, cell, value, 'Data validation list');
    },
    closed: () => {
      listCell = null;
      grid.focus();
    },
  });
  viewport.append(card.element, button, dropdown.element);
  // An alert raised by an entry stays through the move that follows the entry.
  let alertTask = false;

  const view = (): { w: number; h: number } => ({ w: viewport.clientWidth, h: viewport.clientHeight });
  // Read from the sheet's record when the selection or the workbook changes, never per scroll.
  let merges: ReturnType<typeof mergesOf> = [];
  let rule: ReturnType<typeof ruleAt> = null;
  const rectOf = (row: number, col: number): { x: number; y: number; w: number; h: number } => {
    const merge = mergeAt(merges, row, col);
    return merge ? grid.layout.rangeRect(merge) : grid.layout.cellRect(row, col);
  };
  const activeRect = () => rectOf(app.session.selection.active.row, app.session.selection.active.col);
  const readSheet = (): void => {
    const { sheetId, active } = app.session.selection;
    merges = mergesOf(app, sheetId);
    rule = ruleAt(sheetValidations(app, sheetId), active.row, active.col);
  };

  const placeButton = (): void => {
    const shown = rule !== null && textField(rule, 'type') === 'list' && flagField(rule, 'showDropdown', true);
    button.hidden = !shown;
    if (!shown) return;
    const r = activeRect();
    button.style.left = `${r.x + r.w - 16}px`;
    button.style.top = `${r.y + 3}px`;
    button.style.height = `${Math.max(14, r.h - 6)}px`;
  };
  const showInputMessage = (): void => {
    if (card.notice && card.notice.kind !== 'input') return;
    const message = textField(rule, 'inputMessage');
    const title = textField(rule, 'inputTitle');
    if (!rule || !flagField(rule, 'showInputMessage', true) || (!message && !title)) {
      card.hide();
      return;
    }
    const { active } = app.session.selection;
    card.show({ kind: 'input', title: title || t('dv.notice.input', 'Input message'), message, row: active.row, col: active.col });
  };
  const placeCard = (): void => {
    const notice = card.notice;
    if (!notice) return;
    card.place(rectOf(notice.row, notice.col), view());
  };
  const refresh = (): void => {
    readSheet();
    placeButton();
    showInputMessage();
    placeCard();
  };

  const openList = (): void => {
    const { sheetId, active } = app.session.selection;
    const answer = app.session.runner.run('validationListItems', { sheet: sheetId, row: active.row, col: active.col });
    if (!answer.ok || !answer.result.isList) return;
    listCell = { sheet: sheetId, row: active.row, col: active.col };
    card.hide();
    dropdown.show(answer.result.items, activeRect(), view());
  };
  button.addEventListener('pointerdown', (event) => event.preventDefault());
  button.addEventListener('click', openList);
  grid.root.addEventListener(
    'keydown',
    (event) => {
      if (event.altKey && event.key === 'ArrowDown' && event.target === grid.standIn.element && !button.hidden) {
        event.preventDefault();
        event.stopPropagation();
        openList();
      } else if (event.key === 'Escape' && card.notice && card.notice.kind !== 'input' && event.target === grid.standIn.element) {
        card.hide();
        refresh();
      }
    },
    true,
  );

  setValidationAlertPresenter((alert: ValidationAlert) => {
    // The entry and its move run in one task; a microtask ends before the next key is handled
    // (a timer may not: input goes before timers).
    alertTask = true;
    queueMicrotask(() => {
      alertTask = false;
    });
    card.show({ kind: alert.style, title: alert.title, message: alert.message, row: alert.row, col: alert.col });
    placeCard();
  });
  app.session.events.on('selection', () => {
    dropdown.close();
    if (!alertTask && card.notice && card.notice.kind !== 'input') card.hide();
    refresh();
  });
  app.session.events.on('changed', () => refresh());
  app.session.events.on('loaded', () => {
    card.hide();
    dropdown.close();
    refresh();
  });
  scroller?.addEventListener('scroll', () => {
    placeButton();
    placeCard();
  });
  refresh();
}

function mergesOf(app: SheetsApp, sheet: string): { minRow: number; maxRow: number; minCol: number; maxCol: number }[] {
  const merges = app.session.model.sheetById(sheet)?.['merges'];
  if (!Array.isArray(merges)) return [];
  return merges.filter((m): m is { minRow: number; maxRow: number; minCol: number; maxCol: number } => typeof m === 'object' && m !== null && !Array.isArray(m) && typeof m['minRow'] === 'number');
}

function formattable(app: SheetsApp): boolean {
  return sheetRefusal(app.session.model, app.session.selection.sheetId, 'formatCells') === null;
}

export const validationFeature: Feature = {
  id: 'validation',
  actions: [
    {
      id: 'data-validation',
      tab: 'data',
      group: 'data-tools',
      textKey: 'dv.ribbon',
      fallback: 'Data Validation',
      icon: 'list-checks',
      run: (app) => openValidationDialog(app),
      enabled: (app) => formattable(app),
    },
    {
      id: 'clear-validation',
      tab: 'data',
      group: 'data-tools',
      textKey: 'dv.ribbon.clear',
      fallback: 'Clear Validation',
      icon: 'list-x',
      run: (app) => clearSelectionValidation(app),
      enabled: (app) => formattable(app),
    },
  ],
  install: (app) => installOverlays(app),
};
