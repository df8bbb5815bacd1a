// The shell's own page parts: file and history buttons, the document title, the status line.
// The ribbon proper and the grid come later; their places in the page stay empty meanwhile.
import type { IconService } from '../../ui/icons';
import { t } from '../../ui/texts';

export type ShellCommand = 'new' | 'open' | 'save' | 'save-as' | 'export-ods' | 'export-csv' | 'properties' | 'undo' | 'redo';

export interface ShellView {
  setAvailable(command: ShellCommand, available: boolean): void;
  setEnabled(command: ShellCommand, enabled: boolean): void;
  setDocumentTitle(title: string, dirty: boolean): void;
}

function buttons(doc: Document, command: ShellCommand): HTMLButtonElement[] {
  return [...doc.querySelectorAll<HTMLButtonElement>(`button[data-tavro-command="${command}"]`)];
}

export function createShellView(doc: Document, icons: IconService, run: (command: ShellCommand) => void): ShellView {
  for (const button of doc.querySelectorAll<HTMLButtonElement>('button[data-tavro-command]')) {
    const key = button.dataset['textKey'];
    const label = button.querySelector('.label');
    if (key && label) label.textContent = t(key, label.textContent ?? '');
    button.addEventListener('click', () => run(button.dataset['tavroCommand'] as ShellCommand));
  }
  icons.hydrate(doc);
  const heading = doc.getElementById('document-title');
  const unavailable = new Set<ShellCommand>();
  return {
    // An operation this window cannot do is shown disabled with the reason, never as working.
    setAvailable(command, available) {
      if (available) unavailable.delete(command);
      else unavailable.add(command);
      for (const button of buttons(doc, command)) {
        button.disabled = !available;
        if (available) button.removeAttribute('title');
        else button.title = t('file.unavailable', 'Not available in this window.');
      }
    },
    setEnabled(command, enabled) {
      for (const button of buttons(doc, command)) button.disabled = !enabled || unavailable.has(command);
    },
    setDocumentTitle(title, dirty) {
      doc.title = title;
      if (heading) {
        heading.textContent = title.replace(/ — Tavro Calculate.*$/, '');
        heading.dataset['dirty'] = dirty ? 'true' : 'false';
      }
    },
  };
}
