// The clipboard family: Cut, Copy, Paste and Paste Special on Home > Clipboard, Fill on
// Home > Editing, Custom Lists on the Data tab; Ctrl/Cmd+C, X, V (and Ctrl+Alt+V for Paste
// Special) on the grid; the fill handle on the grid.
import type { RangeRecord } from '../../../engine/workbook-model';
import { openContextMenu } from '../../../ui/kit/floating';
import { el } from '../../../ui/kit/dom';
import { t } from '../../../ui/texts';
import { publishService } from '../../../services/publish';
import type { Feature, RibbonAction, SheetsApp } from '../feature';
import { ClipboardFlows, type PasteOptions } from './clipboard-flows';
import { readTransfer, writeTransfer, type ClipboardRead } from './clipboard-io';
import { openCustomLists, openFillSeries } from './fill-dialogs';
import { FillHandle } from './fill-handle';
import { FormatPainter } from './format-painter';
import { openPasteSpecial } from './paste-dialog';
import './texts';

const flowsOf = new WeakMap<SheetsApp, ClipboardFlows>();
const handleOf = new WeakMap<SheetsApp, FillHandle>();
const painterOf = new WeakMap<SheetsApp, FormatPainter>();

function flows(app: SheetsApp): ClipboardFlows {
  let found = flowsOf.get(app);
  if (!found) {
    found = new ClipboardFlows(app);
    flowsOf.set(app, found);
  }
  return found;
}

async function pasteSpecial(app: SheetsApp): Promise<void> {
  const selection = app.session.selection;
  const read = await flows(app).readClipboard();
  if (!read) {
    app.toast(t('clipboard.readFailed', 'The clipboard could not be read.'), 'error');
    return;
  }
  const source = flows(app).sourceOf(read);
  if (source.kind === 'none') {
    app.toast(t('clipboard.empty', 'The clipboard is empty.'), 'error');
    return;
  }
  openPasteSpecial(app.doc, source.kind !== 'text', (options) => flows(app).pasteSourceAt(source, options, selection));
}

// Fill Down, Right, Up and Left copy the selection's first (or last) row or column over it.
export function directedFill(range: RangeRecord, direction: 'down' | 'right' | 'up' | 'left'): { source: RangeRecord; target: RangeRecord } | null {
  const source = { ...range };
  if (direction === 'down') source.maxRow = range.minRow;
  if (direction === 'up') source.minRow = range.maxRow;
  if (direction === 'right') source.maxCol = range.minCol;
  if (direction === 'left') source.minCol = range.maxCol;
  const same = source.minRow === range.minRow && source.maxRow === range.maxRow && source.minCol === range.minCol && source.maxCol === range.maxCol;
  return same ? null : { source, target: { ...range } };
}

// A menu of actions at a point; it goes away once one is chosen.
function openMenu(app: SheetsApp, className: string, at: { x: number; y: number }, items: readonly [string, () => void][]): void {
  const doc = app.doc;
  const menu = el(doc, 'div', { className: `tavro-ui-floating tavro-ui-menu ${className}`, attrs: { role: 'menu' } });
  for (const [text, run] of items) {
    const b = el(doc, 'button', { className: 'tavro-ui-menu-action', text, attrs: { type: 'button', role: 'menuitem' } });
    b.addEventListener('click', () => {
      menu.remove();
      run();
    });
    menu.append(b);
  }
  openContextMenu(menu, { x: at.x, y: at.y, removeOnClose: true });
}

function openFillMenu(app: SheetsApp, anchor: HTMLElement | null): void {
  const fillTo = (direction: 'down' | 'right' | 'up' | 'left'): void => {
    const plan = directedFill(app.session.selection.range, direction);
    const handle = handleOf.get(app);
    if (plan && handle) handle.fill(plan.source, plan.target, false);
  };
  const box = anchor?.getBoundingClientRect();
  openMenu(app, 'fill-menu', { x: box ? box.left : 40, y: box ? box.bottom : 40 }, [
    [t('fill.down', 'Down'), () => fillTo('down')],
    [t('fill.right', 'Right'), () => fillTo('right')],
    [t('fill.up', 'Up'), () => fillTo('up')],
    [t('fill.left', 'Left'), () => fillTo('left')],
    [t('fill.seriesMenu', 'Series…'), () => openFillSeries(app)],
    [t('fill.customListsMenu', 'Custom Lists…'), () => openCustomLists(app)],
  ]);
}

// The grid's own menu for the clipboard (the press that opens it has selected the cell).
function openGridMenu(app: SheetsApp, event: MouseEvent): void {
  openMenu(app, 'grid-clipboard-menu', { x: event.clientX, y: event.clientY }, [
    [t('clipboard.cutButton', 'Cut'), () => void flows(app).copyToClipboard(true)],
    [t('clipboard.copyButton', 'Copy'), () => void flows(app).copyToClipboard(false)],
    [t('clipboard.paste', 'Paste'), () => void flows(app).pasteFromClipboard({ mode: 'all' })],
    [t('clipboard.pasteSpecialMenu', 'Paste Special…'), () => void pasteSpecial(app)],
  ]);
}

const ACTIONS: readonly RibbonAction[] = [
  {
    id: 'clipboard-paste',
    tab: 'home',
    group: 'clipboard',
    textKey: 'clipboard.paste',
    fallback: 'Paste',
    icon: 'clipboard-paste',
    run: (app) => void flows(app).pasteFromClipboard({ mode: 'all' }),
  },
  {
    id: 'clipboard-paste-special',
    tab: 'home',
    group: 'clipboard',
    textKey: 'clipboard.pasteSpecialButton',
    fallback: 'Paste Special',
    icon: 'list',
    run: (app) => void pasteSpecial(app),
  },
  {
    id: 'clipboard-cut',
    tab: 'home',
    group: 'clipboard',
    textKey: 'clipboard.cutButton',
    fallback: 'Cut',
    icon: 'scissors',
    run: (app) => void flows(app).copyToClipboard(true),
  },
  {
    id: 'clipboard-copy',
    tab: 'home',
    group: 'clipboard',
    textKey: 'clipboard.copyButton',
    fallback: 'Copy',
    icon: 'copy',
    run: (app) => void flows(app).copyToClipboard(false),
  },
  {
    id: 'clipboard-format-painter',
    tab: 'home',
    group: 'clipboard',
    textKey: 'clipboard.formatPainter',
    fallback: 'Format Painter',
    icon: 'paint-roller',
    run: (app) => painterOf.get(app)?.toggle(),
    pressed: (app) => painterOf.get(app)?.active ?? false,
  },
  {
    id: 'editing-fill',
    tab: 'home',
    group: 'editing',
    textKey: 'fill.fill',
    fallback: 'Fill',
    icon: 'chevron-down',
    run: (app, anchor) => openFillMenu(app, anchor),
  },
  {
    id: 'data-custom-lists',
    tab: 'data',
    group: 'data-tools',
    textKey: 'fill.customLists',
    fallback: 'Custom Lists',
    icon: 'list-ordered',
    run: (app) => openCustomLists(app),
  },
];

type PendingKey = 'copy' | 'cut' | 'paste';

// Keys on the grid arrive as clipboard events (with every flavour); where a platform sends no
// event, the key falls back to the async clipboard after the event would have come.
function installKeys(app: SheetsApp): void {
  const grid = app.grid;
  if (!grid) return;
  const target = grid.standIn.element;
  const doc = app.doc;
  let pending: PendingKey | null = null;
  const onGrid = (event: Event): boolean => event.target === target || doc.activeElement === target;
  const modal = (): boolean => doc.querySelector('[aria-modal="true"]:not([hidden]), dialog[open]') !== null;

  for (const name of ['beforecopy', 'beforecut', 'beforepaste'] as const) {
    // WebKit enables its copy and paste commands on a non-editable element only when asked to.
    doc.addEventListener(name, (event) => {
      if (onGrid(event) && !modal()) event.preventDefault();
    });
  }
  doc.addEventListener('copy', (event) => {
    if (!onGrid(event) || modal() || !event.clipboardData) return;
    pending = null;
    const payload = flows(app).prepareCopy(false);
    if (!payload) return;
    event.preventDefault();
    writeTransfer(event.clipboardData, payload);
  });
  doc.addEventListener('cut', (event) => {
    if (!onGrid(event) || modal() || !event.clipboardData) return;
    pending = null;
    const payload = flows(app).prepareCopy(true);
    if (!payload) return;
    event.preventDefault();
    writeTransfer(event.clipboardData, payload);
  });
  doc.addEventListener('paste', (event) => {
    if (!onGrid(event) || modal() || !event.clipboardData) return;
    pending = null;
    event.preventDefault();
    flows(app).paste(readTransfer(event.clipboardData), { mode: 'all' });
  });
  target.addEventListener('keydown', (event) => {
    if (!(event.ctrlKey || event.metaKey) || event.isComposing || modal()) return;
    const key = event.key.toLowerCase();
    if (key === 'v' && event.altKey && !event.shiftKey) {
      event.preventDefault();
      void pasteSpecial(app);
      return;
    }
    if (event.altKey || event.shiftKey) return;
    // Ctrl+D and Ctrl+R copy the first row down and the first column right.
    if (key === 'd' || key === 'r') {
      event.preventDefault();
      const plan = directedFill(app.session.selection.range, key === 'd' ? 'down' : 'right');
      if (plan) handleOf.get(app)?.fill(plan.source, plan.target, false);
      return;
    }
    const kind: PendingKey | null = key === 'c' ? 'copy' : key === 'x' ? 'cut' : key === 'v' ? 'paste' : null;
    if (!kind) return;
    pending = kind;
    app.win.setTimeout(() => {
      if (pending !== kind) return;
      pending = null;
      if (kind === 'paste') void flows(app).pasteFromClipboard({ mode: 'all' });
      else void flows(app).copyToClipboard(kind === 'cut');
    }, 0);
  });
}

export const clipboardFeature: Feature = {
  id: 'clipboard',
  actions: ACTIONS,
  install(app) {
    flows(app);
    installKeys(app);
    if (app.grid) {
      const painter = new FormatPainter(app);
      painterOf.set(app, painter);
      painter.onChange(() => {
        app.doc.querySelector('[data-tavro-action="clipboard-format-painter"]')?.setAttribute('aria-pressed', String(painter.active));
      });
      app.grid.scrollElement.addEventListener('contextmenu', (event) => {
        if (event.defaultPrevented) return;
        event.preventDefault();
        openGridMenu(app, event);
      });
      // The copied range is outlined, dashed, while the copy can still be pasted.
      app.grid.overlays.push((ctx, layout, theme) => {
        const last = flows(app).lastCopy;
        if (!last) return;
        ctx.save();
        ctx.strokeStyle = theme.selection;
        ctx.lineWidth = 2;
        ctx.setLineDash([4, 3]);
        for (const block of last.blocks) {
          if (block.sheet !== app.session.selection.sheetId) continue;
          const rect = layout.rangeRect(block.range);
          ctx.strokeRect(rect.x + 1, rect.y + 1, Math.max(0, rect.w - 2), Math.max(0, rect.h - 2));
        }
        ctx.restore();
      });
      app.grid.standIn.element.addEventListener('keydown', (event) => {
        if (event.key === 'Escape' && flows(app).lastCopy) flows(app).forget();
      });
      const handle = new FillHandle(app, app.grid);
      handleOf.set(app, handle);
      publishService('TavroClipboard', {
        fillPreview: () => handle.preview,
        lastCopyTime: () => flows(app).lastCopy?.createdAt ?? null,
        paste: (options: PasteOptions) => flows(app).pasteFromClipboard(options),
        copy: (cut = false) => flows(app).copyToClipboard(cut),
        // For page benchmarks: a paste of an already read clipboard, a fill, and the engine's
        // counters (to see what a change made it forget).
        pasteRead: (read: ClipboardRead, options: PasteOptions = { mode: 'all' }) => flows(app).paste(read, options),
        fill: (source: RangeRecord, target: RangeRecord) => handle.fill(source, target),
        calcStats: () => app.session.calcEngine.getStats(),
      });
    }
    const previous = app.hooks.menuCommand;
    app.hooks.menuCommand = (name) => {
      if (name === 'copy' || name === 'cut') {
        void flows(app).copyToClipboard(name === 'cut');
        return true;
      }
      if (name === 'paste') {
        void flows(app).pasteFromClipboard({ mode: 'all' });
        return true;
      }
      return previous?.(name) ?? false;
    };
  },
};
