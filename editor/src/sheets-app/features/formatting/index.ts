// Cell formatting: font, alignment and number format commands of the Home tab, with their key
// combinations on the grid.
import type { Feature, SheetsApp } from '../feature';
import { FORMATTING_ACTIONS } from './formatting-actions';
import { formatStateReads } from './format-state';
import { publishService } from '../../../services/publish';
import '../language/ribbon-texts';

const KEYS: Readonly<Record<string, string>> = { b: 'bold', i: 'italic', u: 'underline', '5': 'strikethrough' };

// Typing in a field or the cell editor keeps its own keys.
export function editableTarget(target: EventTarget | null): boolean {
  return target instanceof Element && target.closest('input, textarea, select, [contenteditable=""], [contenteditable="true"]') !== null;
}

function install(app: SheetsApp): void {
  app.doc.addEventListener('keydown', (event) => {
    if (!(event.ctrlKey || event.metaKey) || event.altKey || event.shiftKey || editableTarget(event.target)) return;
    const id = KEYS[event.key.toLowerCase()];
    const action = id ? FORMATTING_ACTIONS.find((a) => a.id === id) : undefined;
    if (!action?.run) return;
    event.preventDefault();
    action.run(app, null);
  });
  publishService('TavroSheetsFormatting', { stateReads: formatStateReads });
}

export const formattingFeature: Feature = { id: 'formatting', actions: FORMATTING_ACTIONS, install };
