// The filter panel of one column of a filter source: sorting by the column, a condition, and the
// searchable list of the column's distinct values (at most 1,000, shown as text).
import type { FilterValueItem } from '../../../engine/commands/range-commands';
import { t, textLanguage } from '../../../ui/texts';
import { colLetters } from '../../view/formula-refs';
import type { SheetsApp } from '../feature';
import { choiceOf, criterionFor, DATE_TYPES, OPERATORS, type PanelChoice } from './criteria';
import { criterionOf, type FilterSources } from './sources';

const PANEL_WIDTH = 300;
const PANEL_HEIGHT = 512;

function option(doc: Document, value: string, label: string): HTMLOptionElement {
  const o = doc.createElement('option');
  o.value = value;
  o.textContent = label;
  return o;
}

function button(doc: Document, label: string, className = 'tavro-ui-button'): HTMLButtonElement {
  const b = doc.createElement('button');
  b.type = 'button';
  b.className = className;
  b.textContent = label;
  return b;
}

export class FilterPanel {
  readonly #app: SheetsApp;
  readonly #sources: FilterSources;
  #element: HTMLElement | null = null;
  #cleanup: (() => void) | null = null;

  constructor(app: SheetsApp, sources: FilterSources) {
    this.#app = app;
    this.#sources = sources;
    app.session.events.on('selection', (selection) => {
      if (this.#element && this.#element.dataset['sheet'] !== selection.sheetId) this.close();
    });
    app.session.events.on('loaded', () => this.close());
  }

  get element(): HTMLElement | null {
    return this.#element;
  }

  close(): void {
    this.#cleanup?.();
    this.#cleanup = null;
    this.#element?.remove();
    this.#element = null;
  }

  open(tableId: string, column: number, anchor: { left: number; bottom: number }): void {
    this.close();
    const app = this.#app;
    const doc = app.doc;
    const sheet = app.session.selection.sheetId;
    const source = this.#sources.list().find((s) => s.tableId === tableId && column >= s.range.minCol && column <= s.range.maxCol);
    if (!source) return;
    const panel = doc.createElement('div');
    panel.className = 'filter-panel';
    panel.dataset['sheet'] = sheet;
    panel.setAttribute('role', 'dialog');
    const tableName = tableId ? String(app.session.model.tableById(sheet, tableId)?.['name'] ?? '') : '';
    const heading = doc.createElement('h3');
    heading.textContent = `${tableName ? `${tableName}: ` : t('filter.title', 'Filter: ')}${colLetters(column)}`;
    panel.setAttribute('aria-label', heading.textContent);
    panel.append(heading);

    // Sorting the source's data rows by this column.
    const sortRow = doc.createElement('div');
    sortRow.className = 'filter-sort';
    for (const descending of [false, true]) {
      const b = button(doc, descending ? t('sort.descending', 'Sort Z → A') : t('sort.ascending', 'Sort A → Z'));
      b.addEventListener('click', () => {
        const data = source.dataRows;
        if (!data) return;
        app.dispatch({
          type: 'sortCells',
          sheet,
          range: { ...source.range, minRow: data.minRow - 1, maxRow: data.maxRow },
          levels: [{ column, descending }],
          hasHeader: true,
          label: descending ? 'Sort descending' : 'Sort ascending',
        });
        this.close();
      });
      sortRow.append(b);
    }
    panel.append(sortRow);

    const choice = doc.createElement('select');
    choice.setAttribute('aria-label', t('filter.condition', 'Condition'));
    choice.append(option(doc, 'values', t('filter.valueList', 'Value list')));
    const labels: Record<string, string> = {
      equal: t('filter.equal', 'Equals'),
      notEqual: t('filter.notEqual', 'Does not equal'),
      greater: t('filter.greater', 'Greater than'),
      greaterEqual: t('filter.greaterEqual', 'Greater than or equal to'),
      less: t('filter.less', 'Less than'),
      lessEqual: t('filter.lessEqual', 'Less than or equal to'),
      contains: t('filter.contains', 'Contains'),
      begins: t('filter.begins', 'Begins with'),
      ends: t('filter.ends', 'Ends with'),
    };
    for (const op of OPERATORS) choice.append(option(doc, op, labels[op] ?? op));
    choice.append(
      option(doc, 'top', t('filter.top', 'Top items')),
      option(doc, 'bottom', t('filter.bottom', 'Bottom items')),
      option(doc, 'topPercent', t('filter.topPercent', 'Top percent')),
      option(doc, 'bottomPercent', t('filter.bottomPercent', 'Bottom percent')),
      option(doc, 'aboveAverage', t('filter.aboveAverage', 'Above average')),
      option(doc, 'belowAverage', t('filter.belowAverage', 'Below average')),
    );
    for (const d of DATE_TYPES) choice.append(option(doc, `date:${d}`, t(`filter.date.${d}`, d)));
    choice.append(option(doc, 'fill', t('filter.fill', 'Fill colour')), option(doc, 'font', t('filter.font', 'Font colour')));
    const value = doc.createElement('input');
    value.setAttribute('aria-label', t('filter.value', 'Value'));
    const color = doc.createElement('input');
    color.type = 'color';
    color.setAttribute('aria-label', t('filter.color', 'Colour'));
    const current = choiceOf(criterionOf(source, column));
    choice.value = current.choice;
    value.value = current.value;
    color.value = current.color;
    panel.append(choice, value, color);

    const search = doc.createElement('input');
    search.type = 'search';
    search.placeholder = t('filter.search', 'Search');
    search.setAttribute('aria-label', t('filter.search', 'Search'));
    const list = doc.createElement('div');
    list.className = 'filter-values';
    list.setAttribute('role', 'group');
    const summary = doc.createElement('div');
    summary.className = 'filter-summary';
    const bulk = doc.createElement('div');
    bulk.className = 'filter-sort';
    const selectAll = button(doc, '');
    const clearAll = button(doc, '');
    bulk.append(selectAll, clearAll);
    panel.append(search, bulk, list, summary);

    let items: FilterValueItem[] = [];
    let refusal = '';
    const answer = app.session.runner.run('filterValues', { sheet, tableId, column, locale: textLanguage() });
    if (answer.ok) items = answer.result.items;
    else refusal = answer.error;
    const checked = new Set(items.filter((i) => i.checked).map((i) => i.key));
    const shown = (): FilterValueItem[] => {
      const q = search.value.trim().toLocaleLowerCase();
      return q ? items.filter((i) => i.label.toLocaleLowerCase().includes(q)) : items;
    };
    const renderList = (): void => {
      const searching = search.value.trim() !== '';
      selectAll.textContent = searching ? t('filter.selectShown', 'Select shown') : t('filter.selectAll', 'Select all');
      clearAll.textContent = searching ? t('filter.clearShown', 'Clear shown') : t('filter.clearAll', 'Clear all');
      if (refusal) {
        const p = doc.createElement('p');
        p.textContent = refusal;
        list.replaceChildren(p);
        summary.textContent = '';
        return;
      }
      const visible = shown();
      if (visible.length === 0) {
        const p = doc.createElement('p');
        p.textContent = t('filter.noValues', 'No values.');
        list.replaceChildren(p);
      } else {
        list.replaceChildren(
          ...visible.map((item) => {
            const label = doc.createElement('label');
            const box = doc.createElement('input');
            box.type = 'checkbox';
            box.checked = checked.has(item.key);
            box.addEventListener('change', () => {
              if (box.checked) checked.add(item.key);
              else checked.delete(item.key);
              renderSummary();
            });
            const text = doc.createElement('span');
            text.textContent = item.label === '(Blanks)' ? t('filter.blanks', '(Blanks)') : item.label;
            label.append(box, text);
            return label;
          }),
        );
      }
      renderSummary();
    };
    const renderSummary = (): void => {
      if (refusal) return;
      summary.textContent = `${t('filter.selected', 'Selected ')}${checked.size}${t('filter.of', ' of ')}${items.length}${t('filter.showing', ' · Showing ')}${shown().length}`;
    };
    selectAll.addEventListener('click', () => {
      for (const i of shown()) checked.add(i.key);
      renderList();
    });
    clearAll.addEventListener('click', () => {
      for (const i of shown()) checked.delete(i.key);
      renderList();
    });
    search.addEventListener('input', renderList);
    const syncFields = (): void => {
      const mode = choice.value;
      const valueList = mode === 'values';
      for (const el of [search, bulk, list, summary]) el.hidden = !valueList;
      value.hidden = valueList || mode === 'fill' || mode === 'font' || mode.startsWith('date:') || mode.endsWith('Average');
      color.hidden = mode !== 'fill' && mode !== 'font';
      if (/^(top|bottom)/.test(mode) && value.value.trim() === '') value.value = '10';
    };
    choice.addEventListener('change', syncFields);

    const actions = doc.createElement('div');
    actions.className = 'filter-actions';
    const clear = button(doc, t('filter.clear', 'Clear'));
    const apply = button(doc, t('filter.apply', 'Apply'), 'tavro-ui-button tavro-ui-button-primary');
    clear.addEventListener('click', () => {
      app.dispatch({ type: 'setFilterCriterion', sheet, tableId, column, criterion: null, label: 'Clear column filter' });
      this.close();
    });
    apply.addEventListener('click', () => {
      const mode = choice.value as PanelChoice;
      if (mode === 'values' && refusal) return;
      const criterion = criterionFor(mode, { value: value.value, color: color.value, allowed: items.filter((i) => checked.has(i.key)).map((i) => i.key), total: items.length });
      app.dispatch({ type: 'setFilterCriterion', sheet, tableId, column, criterion, label: 'Apply filter' });
      this.close();
      app.grid?.focus();
    });
    actions.append(clear, apply);
    panel.append(actions);

    doc.body.append(panel);
    const win = app.win;
    panel.style.left = `${Math.max(8, Math.min(anchor.left, win.innerWidth - PANEL_WIDTH - 8))}px`;
    panel.style.top = `${Math.max(8, Math.min(anchor.bottom, win.innerHeight - PANEL_HEIGHT - 8))}px`;
    renderList();
    syncFields();
    this.#element = panel;
    const onDown = (event: Event): void => {
      if (!panel.contains(event.target as Node)) this.close();
    };
    const onKey = (event: KeyboardEvent): void => {
      if (event.key === 'Escape') {
        event.preventDefault();
        this.close();
        app.grid?.focus();
      }
    };
    // The press that opened the panel is over by now.
    setTimeout(() => doc.addEventListener('pointerdown', onDown, true), 0);
    panel.addEventListener('keydown', onKey);
    this.#cleanup = () => doc.removeEventListener('pointerdown', onDown, true);
    (refusal ? choice : search).focus();
  }
}
