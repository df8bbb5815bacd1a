// The format painter: one click takes the active cell's style; the next click on the grid gives
// it to the cells selected there (content stays) as one entry, and the painter lets go.
import type { JsonRecord } from '../../../engine/workbook-model';
import { t } from '../../../ui/texts';
import type { RibbonAction, SheetsApp } from '../feature';
import { activeStyle, applyPatch } from './format-state';

// Keys a painted cell loses unless the captured style sets them.
export const STYLE_KEYS: readonly string[] = [
  'bold', 'italic', 'underline', 'strike', 'strikethrough', 'fontFamily', 'fontSize', 'textColor', 'fillColor',
  'align', 'valign', 'wrap', 'numFormat', 'decimals', 'currencySymbol', 'currencyPosition', 'indent', 'rotation',
  'borderTop', 'borderRight', 'borderBottom', 'borderLeft',
];

export function paintedPatch(captured: JsonRecord): JsonRecord {
  const patch: JsonRecord = {};
  for (const key of STYLE_KEYS) patch[key] = null;
  for (const [key, value] of Object.entries(captured)) if (key !== 'link') patch[key] = value;
  return patch;
}

let captured: JsonRecord | null = null;
let refresh: (() => void) | null = null;

export function isPainting(): boolean {
  return captured !== null;
}

function release(): void {
  captured = null;
  refresh?.();
}

export function installFormatPainter(app: SheetsApp, onChange: () => void): void {
  refresh = onChange;
  const root = app.grid?.root;
  if (!root) return;
  // The grid selects on the press; the style goes on when the pointer is let go.
  root.addEventListener('pointerup', () => {
    if (!captured) return;
    const style = captured;
    release();
    app.win.setTimeout(() => applyPatch(app, paintedPatch(style), t('formatPainter', 'Format Painter')), 0);
  });
  app.doc.addEventListener('keydown', (event) => {
    if (event.key === 'Escape' && captured) release();
  });
}

export const FORMAT_PAINTER: RibbonAction = {
  id: 'format-painter',
  tab: 'home',
  group: 'clipboard',
  groupTextKey: 'clipboard',
  groupFallback: 'Clipboard',
  textKey: 'formatPainter',
  fallback: 'Format Painter',
  icon: 'paint-roller',
  size: 'large',
  pressed: () => captured !== null,
  run(app) {
    if (captured) {
      release();
      return;
    }
    captured = { ...activeStyle(app) };
    refresh?.();
    app.toast(t('formatPainter', 'Format Painter'));
    app.grid?.focus();
  },
};
