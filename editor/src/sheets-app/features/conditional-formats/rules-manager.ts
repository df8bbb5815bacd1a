// The rules manager: the sheet's rules in priority order with a preview, their range and summary,
// and Edit, Duplicate, move up/down, Delete and "Stop if true", each one history entry.
import type { JsonRecord } from '../../../engine/workbook-model';
import { createDialog } from '../../../ui/kit/dialog';
import { button, el } from '../../../ui/kit/dom';
import { t, tf } from '../../../ui/texts';
import { ICON_PRESETS, drawIconShape } from '../../grid/conditional-paint';
import { selectedRanges } from '../../view/selection';
import type { SheetsApp } from '../feature';
import { focusGridUnlessDialog } from './sheet-rules';
import { openRuleDialog } from './rule-dialog';
import { deleteRule, duplicateRule, meetsAny, moveRule, rangeText, ruleRange, ruleSummary } from './rule-model';
import { sheetRules } from './sheet-rules';

const COLOR = /^#(?:[0-9a-f]{3}|[0-9a-f]{6})$/i;

// A colour from a stored rule, only when it is a plain hex colour.
export function safeColor(value: unknown, fallback: string): string {
  return typeof value === 'string' && COLOR.test(value) ? value : fallback;
}

function recordOf(v: unknown): JsonRecord | null {
  return v && typeof v === 'object' && !Array.isArray(v) ? (v as JsonRecord) : null;
}

// "Aa" in the rule's style, or a drawing of its bar, scale or icons.
export function rulePreview(doc: Document, rule: JsonRecord): HTMLElement {
  const type = rule['type'];
  const visual = recordOf(rule['visual']);
  if (type !== 'dataBar' && type !== 'colorScale' && type !== 'iconSet') {
    const style = recordOf(rule['style']);
    const sample = el(doc, 'span', { className: 'tavro-rule-preview-text', text: 'Aa' });
    sample.style.color = safeColor(style?.['textColor'], '#9c0006');
    sample.style.backgroundColor = safeColor(style?.['fillColor'], 'transparent');
    if (style?.['bold'] === true) sample.style.fontWeight = '700';
    if (style?.['italic'] === true) sample.style.fontStyle = 'italic';
    return sample;
  }
  const canvas = el(doc, 'canvas', { className: 'tavro-rule-preview', attrs: { width: 64, height: 18, 'aria-hidden': 'true' } });
  const ctx = canvas.getContext('2d');
  if (!ctx) return canvas;
  if (type === 'dataBar') {
    ctx.fillStyle = safeColor(visual?.['barColor'], '#63c796');
    ctx.globalAlpha = 0.72;
    ctx.fillRect(2, 3, 44, 12);
  } else if (type === 'colorScale') {
    const gradient = ctx.createLinearGradient(0, 0, 64, 0);
    gradient.addColorStop(0, safeColor(visual?.['minColor'], '#f8696b'));
    if (visual?.['midColor'] !== undefined || visual?.['minColor'] === undefined) gradient.addColorStop(0.5, safeColor(visual?.['midColor'], '#ffeb84'));
    gradient.addColorStop(1, safeColor(visual?.['maxColor'], '#63be7b'));
    ctx.fillStyle = gradient;
    ctx.fillRect(0, 2, 64, 14);
  } else {
    const key = typeof visual?.['iconSet'] === 'string' ? visual['iconSet'] : 'arrows';
    const preset = Math.max(0, ICON_PRESETS.findIndex((p) => p.key === key));
    const bands = ICON_PRESETS[preset]?.bands ?? 3;
    for (let band = 0; band < bands; band++) drawIconShape(ctx, preset, band, 7 + band * 12.5, 9, 11);
  }
  return canvas;
}

export function openRulesManager(app: SheetsApp, sheet: string): void {
  const doc = app.doc;
  let selectedId: string | null = null;
  let unsubscribe = (): void => {};
  const dialog = createDialog({
    document: doc,
    title: t('cf.manager.title', 'Conditional Formatting Rules'),
    cardClass: 'tavro-rule-manager',
    showApply: false,
    labels: { cancel: t('cf.manager.close', 'Close') },
    onClose: () => {
      unsubscribe();
      focusGridUnlessDialog(app);
    },
  });
  const scope = el(doc, 'select', { className: 'tavro-ui-input', attrs: { 'aria-label': t('cf.manager.scope', 'Show') } });
  scope.append(
    el(doc, 'option', { text: t('cf.manager.scopeSheet', 'All rules on this sheet'), attrs: { value: 'sheet' } }),
    el(doc, 'option', { text: t('cf.manager.scopeSelection', 'Rules affecting selection'), attrs: { value: 'selection' } }),
  );
  const search = el(doc, 'input', { className: 'tavro-ui-input', attrs: { type: 'search', placeholder: t('cf.manager.search', 'Search rules'), 'aria-label': t('cf.manager.search', 'Search rules') } });
  const table = el(doc, 'table', { className: 'tavro-rule-table' });
  const head = el(doc, 'tr', {}, [
    el(doc, 'th', { text: t('cf.manager.priority', 'Priority') }),
    el(doc, 'th', { text: t('cf.manager.preview', 'Preview') }),
    el(doc, 'th', { text: t('cf.field.range', 'Applies to') }),
    el(doc, 'th', { text: t('cf.manager.rule', 'Rule') }),
    el(doc, 'th', { text: t('cf.field.stop', 'Stop if true') }),
  ]);
  const tbody = el(doc, 'tbody');
  table.append(el(doc, 'thead', {}, [head]), tbody);
  const count = el(doc, 'p', { className: 'tavro-rule-count', attrs: { 'aria-live': 'polite' } });
  const error = el(doc, 'p', { className: 'tavro-rule-error', attrs: { role: 'alert' } });
  const actions = el(doc, 'div', { className: 'tavro-rule-actions' });
  const act = (key: string, fallback: string, run: () => void): HTMLButtonElement => {
    const b = button(doc, t(key, fallback));
    b.addEventListener('click', run);
    actions.append(b);
    return b;
  };
  dialog.body.append(el(doc, 'div', { className: 'tavro-rule-filter' }, [scope, search]), el(doc, 'div', { className: 'tavro-rule-scroll' }, [table]), count, actions, error);

  const change = (next: JsonRecord[] | null, refusal = t('cf.error.tooMany', 'This sheet already has 200 conditional formatting rules.')): void => {
    if (!next) {
      error.textContent = refusal;
      return;
    }
    const done = app.dispatch({ type: 'setConditionalRules', sheet, rules: next, label: 'Manage conditional formatting' });
    error.textContent = done.ok ? '' : done.reason;
  };
  const selectedIndex = (): number => sheetRules(app, sheet).findIndex((r) => r['id'] === selectedId);
  act('cf.manager.new', 'New Rule', () => openRuleDialog(app, { sheet, rule: null, onDone: refresh }));
  const edit = act('cf.manager.edit', 'Edit', () => {
    const rule = sheetRules(app, sheet)[selectedIndex()];
    if (rule) openRuleDialog(app, { sheet, rule, onDone: refresh });
  });
  const duplicate = act('cf.manager.duplicate', 'Duplicate', () => change(duplicateRule(sheetRules(app, sheet), selectedIndex())));
  const up = act('cf.manager.up', 'Move up', () => change(moveRule(sheetRules(app, sheet), selectedIndex(), -1), ''));
  const down = act('cf.manager.down', 'Move down', () => change(moveRule(sheetRules(app, sheet), selectedIndex(), 1), ''));
  const remove = act('cf.manager.delete', 'Delete', () => {
    const index = selectedIndex();
    const next = deleteRule(sheetRules(app, sheet), index);
    const after = sheetRules(app, sheet)[index + 1] ?? sheetRules(app, sheet)[index - 1];
    change(next, '');
    selectedId = typeof after?.['id'] === 'string' ? after['id'] : null;
    refresh();
  });

  function refresh(): void {
    if (!dialog.open) return;
    const all = sheetRules(app, sheet);
    const ranges = selectedRanges(app.session.selection);
    const query = search.value.trim().toLocaleLowerCase();
    const shown = all
      .map((rule, index) => ({ rule, index }))
      .filter(({ rule }) => scope.value !== 'selection' || meetsAny(rule, ranges))
      .filter(({ rule }) => {
        if (!query) return true;
        const range = ruleRange(rule);
        return `${ruleSummary(rule)} ${range ? rangeText(range) : ''}`.toLocaleLowerCase().includes(query);
      });
    tbody.replaceChildren();
    if (!shown.some(({ rule }) => rule['id'] === selectedId)) selectedId = typeof shown[0]?.rule['id'] === 'string' ? shown[0].rule['id'] : null;
    for (const { rule, index } of shown) {
      const id = typeof rule['id'] === 'string' ? rule['id'] : '';
      const range = ruleRange(rule);
      const stop = el(doc, 'input', { className: 'tavro-ui-checkbox', attrs: { type: 'checkbox', 'aria-label': t('cf.field.stop', 'Stop if true') } });
      stop.checked = rule['stopIfTrue'] === true;
      stop.addEventListener('change', () => change(all.map((r, i) => (i === index ? { ...r, stopIfTrue: stop.checked } : r)), ''));
      const row = el(doc, 'tr', { className: 'tavro-rule-row', attrs: { 'aria-selected': String(id === selectedId), tabindex: 0 } }, [
        el(doc, 'td', { text: String(index + 1) }),
        el(doc, 'td', {}, [rulePreview(doc, rule)]),
        el(doc, 'td', { text: range ? rangeText(range) : '' }),
        el(doc, 'td', { text: ruleSummary(rule) }),
        el(doc, 'td', {}, [stop]),
      ]);
      row.dataset['ruleId'] = id;
      row.addEventListener('click', () => {
        selectedId = id;
        refresh();
      });
      row.addEventListener('dblclick', () => openRuleDialog(app, { sheet, rule, onDone: refresh }));
      row.addEventListener('keydown', (event) => {
        if (event.target !== row) return;
        const at = shown.findIndex((s) => s.rule === rule);
        if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
          event.preventDefault();
          const next = shown[at + (event.key === 'ArrowDown' ? 1 : -1)];
          if (!next) return;
          selectedId = typeof next.rule['id'] === 'string' ? next.rule['id'] : null;
          refresh();
          tbody.querySelector<HTMLElement>('tr[aria-selected="true"]')?.focus();
        } else if (event.key === 'Enter') {
          event.preventDefault();
          openRuleDialog(app, { sheet, rule, onDone: refresh });
        }
      });
      tbody.append(row);
    }
    if (shown.length === 0) tbody.append(el(doc, 'tr', {}, [el(doc, 'td', { text: t('cf.manager.empty', 'No rules to show.'), attrs: { colspan: 5 } })]));
    count.textContent = tf('cf.manager.count', { shown: shown.length, total: all.length }, 'Showing {shown} of {total} rules · Lower number = higher priority');
    const index = selectedIndex();
    for (const b of [edit, duplicate, remove]) b.disabled = index < 0;
    up.disabled = index <= 0;
    down.disabled = index < 0 || index >= all.length - 1;
  }
  scope.addEventListener('change', refresh);
  search.addEventListener('input', refresh);
  unsubscribe = app.session.events.on('changed', refresh);
  refresh();
}
