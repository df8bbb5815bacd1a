// The sheet tabs under the grid: switching, grouping with Ctrl/Shift+click, renaming in place,
// moving by dragging, and the tab menu. Names are shown as text nodes only.
import { SHEET_PARTS } from '../../../engine/core-commands';
import { t, tf } from '../../../ui/texts';
import { HANDLERS } from '../../session/handlers';
import { cellSelection, type Selection } from '../../view/selection';
import type { SheetsCommand } from '../../session/command-types';
import type { SheetsApp } from '../feature';
import { showPopupMenu, type MenuItem } from '../menus/popup-menu';
import { openSmallDialog, selectInput, checkbox } from '../menus/small-dialog';
import { clickTab, dropIndex, settleGroup, sheetNameProblem, singleGroup, type SheetGroup } from './sheet-group';

interface SheetInfo {
  id: string;
  name: string;
  hidden: boolean;
  color: string;
}

export const DEFAULT_TAB_COLOR = '#13875a';

export class SheetTabs {
  readonly element: HTMLElement;
  readonly #app: SheetsApp;
  readonly #list: HTMLElement;
  readonly #indicator: HTMLElement;
  readonly #mark: HTMLElement;
  #group: SheetGroup;
  readonly #views = new Map<string, Selection>();
  #renaming: string | null = null;
  #shown = '';
  #drag: { id: string; pointer: number; x: number; moved: boolean; before: number } | null = null;

  constructor(app: SheetsApp) {
    this.#app = app;
    const doc = app.doc;
    this.#group = singleGroup(app.session.model.activeSheetId);
    this.element = doc.createElement('div');
    this.element.className = 'sheet-tabs';
    const first = this.#button('sheet-tabs-first', t('sheets.first', 'First sheet'), '⇤');
    first.addEventListener('click', () => {
      const id = this.#visible()[0];
      if (id) this.switchTo(id);
    });
    const add = this.#button('sheet-tabs-add', t('sheets.add', 'New sheet'), '+');
    add.addEventListener('click', () => this.addSheet());
    this.#list = doc.createElement('div');
    this.#list.className = 'sheet-tab-list';
    this.#list.setAttribute('role', 'tablist');
    this.#list.setAttribute('aria-label', t('sheets.tabs', 'Sheets'));
    this.#mark = doc.createElement('div');
    this.#mark.className = 'sheet-tab-drop';
    this.#mark.hidden = true;
    this.#indicator = doc.createElement('span');
    this.#indicator.className = 'sheet-group-indicator';
    this.#indicator.title = t('sheets.groupHint', 'Ctrl/Shift to select sheets; plain click to ungroup. Cell entry and formatting apply to selected sheets.');
    this.#indicator.hidden = true;
    this.element.append(first, add, this.#list, this.#indicator, this.#mark);
    const events = app.session.events;
    // Only changes to the sheet list or a tab's look redraw the tabs: reading every sheet's
    // summary on each edit would cost a parse of its filtered rows.
    events.on('changed', ({ changes }) => {
      // A command that moved to another sheet (a new sheet, a pivot on its own sheet) leaves
      // the old group behind rather than joining the new sheet to it.
      if (!this.#group.members.includes(this.active)) this.#group = singleGroup(this.active);
      if (!changes || changes.all || changes.workbook !== 0 || changes.sheets.some((s) => (s.parts & SHEET_PARTS.layout) !== 0)) {
        this.#info = null;
        this.render();
      }
    });
    events.on('loaded', () => {
      this.#info = null;
      this.#views.clear();
      this.#group = singleGroup(app.session.model.activeSheetId);
      this.render();
    });
    events.on('selection', (selection) => {
      // Only a change of sheet redraws the tabs, not every move of the cell cursor.
      if (selection.sheetId === this.#shown) return;
      if (!this.#group.members.includes(selection.sheetId)) this.#group = singleGroup(selection.sheetId);
      this.render();
    });
    app.session.widen = (command) => this.#widen(command);
    this.render();
  }

  get group(): readonly string[] {
    return this.#group.members;
  }

  #button(className: string, label: string, glyph: string): HTMLButtonElement {
    const button = this.#app.doc.createElement('button');
    button.type = 'button';
    button.className = className;
    button.setAttribute('aria-label', label);
    button.title = label;
    button.textContent = glyph;
    return button;
  }

  #info: SheetInfo[] | null = null;

  anyHidden(): boolean {
    return this.#sheets().some((s) => s.hidden);
  }

  #sheets(): SheetInfo[] {
    if (this.#info) return this.#info;
    const model = this.#app.session.model;
    this.#info = model.sheetIds().map((id) => {
      const record = model.sheetById(id) ?? {};
      return {
        id,
        name: typeof record['name'] === 'string' ? record['name'] : id,
        hidden: record['hidden'] === true,
        color: typeof record['tabColor'] === 'string' ? record['tabColor'] : '',
      };
    });
    return this.#info;
  }

  #visible(): string[] {
    return this.#sheets()
      .filter((s) => !s.hidden)
      .map((s) => s.id);
  }

  get active(): string {
    return this.#app.session.selection.sheetId;
  }

  render(): void {
    if (this.#renaming) return;
    const doc = this.#app.doc;
    const active = this.active;
    this.#shown = active;
    const sheets = this.#sheets();
    this.#group = settleGroup(this.#group, this.#visible(), active);
    const grouped = this.#group.members.length > 1;
    const tabs: HTMLElement[] = [];
    for (const sheet of sheets) {
      if (sheet.hidden) continue;
      const tab = doc.createElement('button');
      tab.type = 'button';
      tab.className = 'sheet-tab';
      tab.setAttribute('role', 'tab');
      tab.dataset['sheetId'] = sheet.id;
      tab.setAttribute('aria-selected', String(sheet.id === active));
      tab.tabIndex = sheet.id === active ? 0 : -1;
      if (grouped && this.#group.members.includes(sheet.id)) {
        tab.classList.add('grouped');
        tab.setAttribute('aria-pressed', 'true');
      }
      if (sheet.color) tab.style.setProperty('--tab-color', sheet.color);
      const name = doc.createElement('span');
      name.className = 'sheet-tab-name';
      name.textContent = sheet.name;
      tab.append(name);
      this.#wireTab(tab, sheet);
      tabs.push(tab);
    }
    this.#list.replaceChildren(...tabs);
    this.#indicator.hidden = !grouped;
    this.#indicator.textContent = `${t('sheets.grouped', 'Grouped')}: ${this.#group.members.length}`;
  }

  #wireTab(tab: HTMLElement, sheet: SheetInfo): void {
    tab.addEventListener('pointerdown', (event) => {
      if (event.button !== 0 || this.#renaming) return;
      if (event.shiftKey || event.ctrlKey || event.metaKey || this.#group.members.length > 1) return;
      this.#drag = { id: sheet.id, pointer: event.pointerId, x: event.clientX, moved: false, before: -1 };
      tab.setPointerCapture?.(event.pointerId);
    });
    tab.addEventListener('pointermove', (event) => this.#dragMove(event));
    tab.addEventListener('pointerup', (event) => {
      const drag = this.#drag;
      this.#drag = null;
      this.#mark.hidden = true;
      if (drag && drag.moved && drag.pointer === event.pointerId) {
        event.preventDefault();
        const order = this.#app.session.model.sheetIds();
        const index = dropIndex(order, drag.id, drag.before);
        if (index !== order.indexOf(drag.id)) this.#app.dispatch({ type: 'moveSheet', sheet: drag.id, index });
        tab.dataset['dragged'] = '1';
      }
    });
    tab.addEventListener('pointercancel', () => {
      this.#drag = null;
      this.#mark.hidden = true;
    });
    tab.addEventListener('click', (event) => {
      if (tab.dataset['dragged']) {
        delete tab.dataset['dragged'];
        return;
      }
      this.#click(sheet.id, { shift: event.shiftKey, ctrl: event.ctrlKey || event.metaKey });
    });
    tab.addEventListener('dblclick', () => this.beginRename(sheet.id));
    tab.addEventListener('contextmenu', (event) => {
      event.preventDefault();
      if (!this.#group.members.includes(sheet.id)) this.#click(sheet.id, { shift: false, ctrl: false });
      this.#menu(sheet.id, event.clientX, event.clientY);
    });
    tab.addEventListener('keydown', (event) => {
      if (event.key === 'ArrowRight' || event.key === 'ArrowLeft') {
        const visible = this.#visible();
        const next = visible[visible.indexOf(sheet.id) + (event.key === 'ArrowRight' ? 1 : -1)];
        if (next) {
          this.switchTo(next);
          this.#tabOf(next)?.focus();
        }
        event.preventDefault();
      } else if (event.key === 'F2') {
        this.beginRename(sheet.id);
        event.preventDefault();
      }
    });
  }

  #tabOf(id: string): HTMLElement | null {
    return [...this.#list.children].find((el): el is HTMLElement => el instanceof HTMLElement && el.dataset['sheetId'] === id) ?? null;
  }

  #dragMove(event: PointerEvent): void {
    const drag = this.#drag;
    if (!drag || drag.pointer !== event.pointerId) return;
    if (!drag.moved && Math.abs(event.clientX - drag.x) < 5) return;
    drag.moved = true;
    const order = this.#app.session.model.sheetIds();
    const tabs = [...this.#list.querySelectorAll<HTMLElement>('.sheet-tab')];
    let before = order.length;
    let markX = 0;
    const listBox = this.element.getBoundingClientRect();
    for (const tab of tabs) {
      const box = tab.getBoundingClientRect();
      if (event.clientX < box.left + box.width / 2) {
        before = order.indexOf(tab.dataset['sheetId'] ?? '');
        markX = box.left;
        break;
      }
      before = order.indexOf(tab.dataset['sheetId'] ?? '') + 1;
      markX = box.right;
    }
    drag.before = before;
    this.#mark.hidden = false;
    this.#mark.style.left = `${markX - listBox.left - 1}px`;
  }

  #click(id: string, click: { shift: boolean; ctrl: boolean }): void {
    const next = clickTab(this.#group, this.#visible(), this.active, id, click);
    this.#group = next.group;
    this.switchTo(next.active, true);
    this.render();
  }

  // Switches the grid to the sheet, putting back where the user was on it.
  switchTo(id: string, keepGroup = false): void {
    const session = this.#app.session;
    const current = session.selection;
    if (current.sheetId === id) return;
    this.#views.set(current.sheetId, current);
    if (!keepGroup) this.#group = singleGroup(id);
    const saved = this.#views.get(id);
    session.select(saved && saved.sheetId === id ? saved : cellSelection(id));
    this.#app.grid?.focus();
  }

  #widen(command: SheetsCommand): SheetsCommand {
    // Cell entry, clearing, formatting and paste go to every grouped sheet; tools that read the
    // sheet's own data (text to columns) stay on the active one.
    if (this.#group.members.length < 2 || command.type === 'groupEdit' || command.type === 'textToColumns') return command;
    const sheet = (command as { sheet?: unknown }).sheet;
    if (sheet !== this.active || HANDLERS[command.type].kind !== 'range') return command;
    const members = this.#group.members.filter((id) => this.#app.session.model.sheetById(id));
    return { type: 'groupEdit', sheets: members, command: command as SheetsCommand & { sheet: string } };
  }

  addSheet(): void {
    this.#app.dispatch({ type: 'addSheet' });
  }

  beginRename(id: string): void {
    const tab = this.#tabOf(id);
    if (!tab || this.#renaming) return;
    const doc = this.#app.doc;
    const sheet = this.#sheets().find((s) => s.id === id);
    if (!sheet) return;
    this.#renaming = id;
    const input = doc.createElement('input');
    input.className = 'sheet-tab-rename';
    input.maxLength = 31;
    input.value = sheet.name;
    input.setAttribute('aria-label', t('sheets.rename', 'Rename sheet'));
    tab.replaceChildren(input);
    input.focus();
    input.select();
    let done = false;
    const finish = (commit: boolean): void => {
      if (done) return;
      if (commit && input.value.trim() !== sheet.name) {
        const others = this.#sheets()
          .filter((s) => s.id !== id)
          .map((s) => s.name);
        if (sheetNameProblem(input.value, others)) {
          this.#app.toast(t('sheets.invalidName', 'Invalid or duplicate sheet name.'), 'error');
          input.focus();
          return;
        }
        done = true;
        this.#renaming = null;
        this.#app.dispatch({ type: 'renameSheet', sheet: id, name: input.value.trim() });
      } else {
        done = true;
        this.#renaming = null;
      }
      this.render();
      this.#app.grid?.focus();
    };
    input.addEventListener('keydown', (event) => {
      event.stopPropagation();
      if (event.key === 'Enter') {
        event.preventDefault();
        finish(true);
      } else if (event.key === 'Escape') {
        event.preventDefault();
        finish(false);
      }
    });
    input.addEventListener('blur', () => {
      // Leaving the field commits; a refused name keeps it open.
      setTimeout(() => {
        if (!done && this.#renaming === id) finish(true);
      }, 0);
    });
    input.addEventListener('click', (event) => event.stopPropagation());
    input.addEventListener('dblclick', (event) => event.stopPropagation());
  }

  renameWithPrompt(id: string): void {
    const sheet = this.#sheets().find((s) => s.id === id);
    if (!sheet) return;
    const input = this.#app.doc.createElement('input');
    input.maxLength = 31;
    input.value = sheet.name;
    const dialog = openSmallDialog(this.#app.doc, t('sheets.renameTitle', 'Rename Sheet'), () => {
      const others = this.#sheets()
        .filter((s) => s.id !== id)
        .map((s) => s.name);
      const problem = sheetNameProblem(input.value, others);
      if (problem === 'duplicate') return t('sheets.duplicate', 'A sheet with that name already exists.');
      if (problem) return t('sheets.invalidName', 'Invalid or duplicate sheet name.');
      if (input.value.trim() !== sheet.name) this.#app.dispatch({ type: 'renameSheet', sheet: id, name: input.value.trim() });
      return null;
    });
    dialog.field(t('sheets.nameLabel', 'Sheet name'), input);
    input.select();
  }

  deleteSheet(id: string): void {
    const sheet = this.#sheets().find((s) => s.id === id);
    if (!sheet) return;
    const question = `${t('sheets.deleteSheet', 'Delete Sheet')}: ${sheet.name}?`;
    if (!this.#app.win.confirm(question)) return;
    this.#app.dispatch({ type: 'deleteSheet', sheet: id });
  }

  showUnhide(): void {
    const hidden = this.#sheets().filter((s) => s.hidden);
    if (hidden.length === 0) return;
    const select = selectInput(
      this.#app.doc,
      hidden.map((s) => [s.id, s.name]),
      hidden[0]?.id ?? '',
    );
    select.size = Math.min(8, Math.max(2, hidden.length));
    const dialog = openSmallDialog(this.#app.doc, t('sheets.unhideTitle', 'Unhide'), () => {
      if (select.value) this.#app.dispatch({ type: 'setSheetHidden', sheet: select.value, hidden: false });
      return null;
    });
    dialog.field(t('sheets.unhideLabel', 'Unhide sheet'), select);
  }

  showMoveCopy(id: string): void {
    const doc = this.#app.doc;
    const sheets = this.#sheets();
    const options: [string, string][] = sheets.filter((s) => s.id !== id).map((s) => [s.id, s.name]);
    options.push(['', t('sheets.moveToEnd', '(move to end)')]);
    const before = selectInput(doc, options, options[0]?.[0] ?? '');
    before.size = Math.min(8, options.length);
    const copy = checkbox(doc, false);
    const dialog = openSmallDialog(doc, t('sheets.moveCopy', 'Move or Copy'), () => {
      const order = this.#app.session.model.sheetIds();
      let sheet = id;
      if (copy.checked) {
        const made = this.#app.dispatch({ type: 'copySheet', sheet: id, toEnd: true, label: 'Copy sheet' });
        if (!made.ok) return null;
        sheet = this.#app.session.selection.sheetId;
        order.push(sheet);
      }
      const target = before.value ? order.indexOf(before.value) : order.length;
      const index = dropIndex(order, sheet, target);
      if (index !== order.indexOf(sheet)) this.#app.dispatch({ type: 'moveSheet', sheet, index });
      return null;
    });
    dialog.field(t('sheets.before', 'Before sheet'), before);
    dialog.field(t('sheets.createCopy', 'Create a copy'), copy);
  }

  showTabColor(id: string): void {
    const doc = this.#app.doc;
    const sheet = this.#sheets().find((s) => s.id === id);
    const input = doc.createElement('input');
    input.type = 'color';
    input.value = sheet?.color && /^#[0-9a-f]{6}$/i.test(sheet.color) ? sheet.color : DEFAULT_TAB_COLOR;
    const dialog = openSmallDialog(doc, t('sheets.tabColor', 'Tab Color'), () => {
      this.#app.dispatch({ type: 'setSheetTabColor', sheet: id, color: input.value.toLowerCase() });
      return null;
    });
    dialog.field(t('sheets.tabColor', 'Tab Color'), input);
  }

  moveStep(id: string, direction: -1 | 1): void {
    const order = this.#app.session.model.sheetIds();
    const visible = this.#visible();
    const neighbour = visible[visible.indexOf(id) + direction];
    if (!neighbour) return;
    this.#app.dispatch({ type: 'moveSheet', sheet: id, index: order.indexOf(neighbour) });
  }

  #menu(id: string, x: number, y: number): void {
    const structure = this.#app.session.model.properties.protectStructure === true;
    const visible = this.#visible();
    const position = visible.indexOf(id);
    const anyHidden = this.#sheets().some((s) => s.hidden);
    const item = (key: string, fallback: string, run: () => void, disabled = false, separatorBefore = false): MenuItem => ({
      label: t(key, fallback),
      run,
      disabled: structure || disabled,
      separatorBefore,
    });
    const items: MenuItem[] = [
      item('sheets.menuNew', 'New', () => this.addSheet()),
      item('sheets.menuCopy', 'Copy', () => this.#app.dispatch({ type: 'copySheet', sheet: id, toEnd: true, label: 'Copy sheet' })),
      item('sheets.menuRename', 'Rename', () => this.beginRename(id)),
      item('sheets.moveCopyMenu', 'Move or Copy…', () => this.showMoveCopy(id)),
      item('sheets.moveLeft', 'Move Left', () => this.moveStep(id, -1), position <= 0),
      item('sheets.moveRight', 'Move Right', () => this.moveStep(id, 1), position >= visible.length - 1),
      item('sheets.hide', 'Hide', () => this.#app.dispatch({ type: 'setSheetHidden', sheet: id, hidden: true }), false, true),
      item('sheets.unhide', 'Unhide…', () => this.showUnhide(), !anyHidden),
      item('sheets.duplicateMenu', 'Duplicate', () => this.#app.dispatch({ type: 'copySheet', sheet: id, toEnd: false, label: 'Duplicate sheet' })),
      item('sheets.delete', 'Delete', () => this.deleteSheet(id)),
      item('sheets.tabColorMenu', 'Tab Color…', () => this.showTabColor(id), false, true),
      item('sheets.removeTabColor', 'Remove Tab Color', () => this.#app.dispatch({ type: 'setSheetTabColor', sheet: id, color: null })),
    ];
    showPopupMenu(this.#app.doc, x, y, items, tf('sheets.menuFor', { name: this.#sheets().find((s) => s.id === id)?.name ?? '' }, 'Sheet {name}'));
  }
}
