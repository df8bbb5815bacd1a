// The quick toolbar under a single object or a selection of several: the commands a person
// reaches for at the object itself. Rebuilt when the selection or the workbook changes, moved
// with the selection's frame otherwise, hidden during gestures and drawing.
import type { JsonRecord } from '../../../engine/workbook-model';
import { renderObjectQuickToolbar, type QuickAction } from '../../../ui/kit/quick-toolbar';
import { t } from '../../../ui/texts';
import type { Rect } from './geometry';
import { groupOf, isLocked } from './object-selection';

export type QuickCommand = 'editText' | 'crop' | 'lock' | 'front' | 'back' | 'group' | 'ungroup' | 'duplicate' | 'delete';

// Which commands the selection offers.
export function quickActions(records: readonly JsonRecord[]): QuickAction[] {
  const one = records.length === 1 ? records[0] : undefined;
  const frame = one?.['type'] === 'text';
  const picture = one?.['type'] === 'image' && !one['inkStroke'];
  const anyUnlocked = records.some((o) => !isLocked(o));
  const grouped = records.some((o) => groupOf(o) !== null);
  const action = (id: QuickCommand, icon: string, key: string, fallback: string, extra: Partial<QuickAction> = {}): QuickAction => ({ id, icon, title: t(key, fallback), ...extra });
  return [
    action('editText', 'text-cursor-input', 'objects.editTextCommand', 'Edit Text', { hidden: !frame, disabled: isLocked(one) }),
    action('crop', 'crop', 'objects.cropCommand', 'Crop', { hidden: !picture, disabled: isLocked(one) }),
    action('lock', 'lock', 'objects.lock', 'Toggle object lock', { hidden: !frame }),
    action('front', 'layers-arrow-up', 'objects.front', 'Bring to Front'),
    action('back', 'layers-arrow-down', 'objects.back', 'Send to Back'),
    action('group', 'group', 'objects.group', 'Group', { hidden: records.length < 2 }),
    action('ungroup', 'ungroup', 'objects.ungroup', 'Ungroup', { hidden: !grouped }),
    action('duplicate', 'copy', 'objects.duplicate', 'Duplicate object'),
    action('delete', 'trash-2', 'objects.remove', 'Delete object', { disabled: !anyUnlocked }),
  ];
}

export class QuickBar {
  readonly #host: HTMLElement;
  readonly #run: (command: QuickCommand) => void;
  #bar: HTMLElement | null = null;
  #key = '';

  constructor(host: HTMLElement, run: (command: QuickCommand) => void) {
    this.#host = host;
    this.#run = run;
  }

  // `frame` is the selection's frame in layer pixels (its drawn bounds), or null to hide.
  show(frame: Rect | null, records: readonly JsonRecord[], key: string): void {
    if (!frame || records.length === 0) {
      this.#bar?.remove();
      this.#bar = null;
      this.#key = '';
      return;
    }
    if (!this.#bar || key !== this.#key) {
      this.#bar?.remove();
      this.#bar = renderObjectQuickToolbar(this.#host, {
        actions: quickActions(records),
        position: { x: 0, y: 0 },
        label: t('objects.quickBar', 'Object actions'),
        onAction: (id) => this.#run(id as QuickCommand),
      });
      this.#bar.classList.add('object-quick-bar');
      this.#key = key;
    }
    // Under the frame, kept inside the layer.
    const width = this.#host.clientWidth;
    const height = this.#host.clientHeight;
    const barW = this.#bar.offsetWidth;
    const barH = this.#bar.offsetHeight;
    const x = Math.max(4, Math.min(width - barW - 4, frame.x));
    const below = frame.y + frame.h + 8;
    const y = below + barH <= height ? below : Math.max(4, frame.y - barH - 36);
    Object.assign(this.#bar.style, { left: `${x}px`, top: `${y}px` });
  }
}
