// The recent-files menu beside Open, installed when the adapter keeps a recent list (the host's
// list on the desktop, the browser's list of cached packages on the plain page), and the
// shortcut annotations of the file commands.
import { LANGUAGE_EVENT } from '../../../settings/settings-apply';
import { t } from '../../../ui/texts';
import type { Feature, SheetsApp } from '../feature';
import { recentEntries, type RecentEntry, type RecentSource } from './recent-entries';
import { registerRecentTexts } from './recent-texts';

registerRecentTexts();

const SHORTCUTS: ReadonlyArray<readonly [string, string]> = [
  ['new', 'N'],
  ['open', 'O'],
  ['save', 'S'],
  ['save-as', 'Shift+S'],
  ['print', 'P'],
];
const GAP = 4;

interface OpenShell {
  openWorkbookFrom?(read: () => Promise<unknown>, path?: string): Promise<boolean>;
}

// The file commands' tooltips name their shortcuts ("Save (Ctrl+S)"); assistive technology
// gets them as key shortcuts.
function annotateShortcuts(doc: Document): void {
  for (const [command, key] of SHORTCUTS) {
    for (const button of doc.querySelectorAll<HTMLElement>(`button[data-tavro-command="${command}"]`)) {
      const caption = (button.querySelector('.label')?.textContent ?? button.getAttribute('aria-label') ?? '').trim();
      button.setAttribute('aria-keyshortcuts', `Control+${key}`);
      if (caption) button.title = `${caption} (Ctrl+${key})`;
    }
  }
}

function installMenu(app: SheetsApp, source: RecentSource): void {
  const { doc, win } = app;
  const open = doc.querySelector<HTMLElement>('.ribbon-panel[data-ribbon-panel="file"] button[data-tavro-command="open"]');
  if (!open) return;
  const button = doc.createElement('button');
  button.type = 'button';
  button.className = 'ribbon-button ribbon-split-arrow tavro-recent-button';
  button.dataset['tavroRecent'] = '';
  button.setAttribute('aria-haspopup', 'menu');
  button.setAttribute('aria-expanded', 'false');
  button.dataset['lucide'] = 'chevron-down';
  open.after(button);
  const label = () => {
    button.setAttribute('aria-label', t('recent.label', 'Recent files'));
    button.title = t('recent.label', 'Recent files');
  };
  label();
  (Reflect.get(win, 'TavroIcons') as { hydrate?: (scope: Element) => void } | undefined)?.hydrate?.(button.parentElement ?? button);

  let menu: HTMLElement | null = null;
  let sequence = 0;

  const close = (refocus: boolean): void => {
    if (!menu) return;
    menu.remove();
    menu = null;
    sequence += 1;
    button.setAttribute('aria-expanded', 'false');
    doc.removeEventListener('pointerdown', onOutside, true);
    if (refocus) button.focus();
  };
  const onOutside = (event: Event): void => {
    if (menu && !menu.contains(event.target as Node) && !button.contains(event.target as Node)) close(false);
  };
  const note = (text: string): HTMLElement => {
    const line = doc.createElement('div');
    line.className = 'tavro-recent-note';
    line.setAttribute('role', 'presentation');
    line.textContent = text;
    return line;
  };
  const fill = (entries: readonly RecentEntry[]): void => {
    if (!menu) return;
    menu.replaceChildren();
    if (entries.length === 0) menu.append(note(t('recent.empty', 'No recently opened files.')));
    for (const entry of entries) {
      const item = doc.createElement('button');
      item.type = 'button';
      item.setAttribute('role', 'menuitem');
      item.textContent = entry.name;
      item.title = entry.tooltip;
      item.addEventListener('click', () => {
        close(false);
        const shell = Reflect.get(win, 'TavroSheetsApp') as OpenShell | undefined;
        void shell?.openWorkbookFrom?.(() => source.open(entry.path), entry.path);
      });
      menu.append(item);
    }
    menu.querySelector<HTMLElement>('[role="menuitem"]')?.focus();
  };
  const place = (): void => {
    if (!menu) return;
    const rect = button.getBoundingClientRect();
    const width = menu.offsetWidth;
    // Below the button, its right edge under the button's right edge, kept in the window.
    const left = Math.max(8, Math.min(rect.right - width, win.innerWidth - width - 8));
    menu.style.left = `${left}px`;
    menu.style.top = `${rect.bottom + GAP}px`;
  };
  const show = (): void => {
    close(false);
    menu = doc.createElement('div');
    menu.className = 'tavro-recent-menu';
    menu.setAttribute('role', 'menu');
    menu.setAttribute('aria-label', t('recent.label', 'Recent files'));
    menu.append(note(t('recent.loading', 'Loading…')));
    menu.addEventListener('keydown', onMenuKey);
    doc.body.append(menu);
    place();
    button.setAttribute('aria-expanded', 'true');
    doc.addEventListener('pointerdown', onOutside, true);
    const asked = ++sequence;
    source.list().then(
      (entries) => {
        if (asked !== sequence || !menu) return;
        fill(entries);
        place();
      },
      () => {
        if (asked !== sequence || !menu) return;
        menu.replaceChildren(note(t('recent.failed', 'Recent files are unavailable.')));
      },
    );
  };
  const onMenuKey = (event: KeyboardEvent): void => {
    const items = menu ? [...menu.querySelectorAll<HTMLElement>('[role="menuitem"]')] : [];
    const at = items.indexOf(doc.activeElement as HTMLElement);
    if (event.key === 'Escape') {
      event.preventDefault();
      event.stopPropagation();
      close(true);
    } else if (event.key === 'Tab') {
      close(false);
    } else if ((event.key === 'ArrowDown' || event.key === 'ArrowUp') && items.length > 0) {
      event.preventDefault();
      const step = event.key === 'ArrowDown' ? 1 : -1;
      items[(at + step + items.length) % items.length]?.focus();
    }
  };
  button.addEventListener('click', () => (menu ? close(false) : show()));
  button.addEventListener('keydown', (event) => {
    if (event.key === 'ArrowDown') {
      event.preventDefault();
      show();
    } else if (event.key === 'Escape' && menu) {
      event.preventDefault();
      close(true);
    }
  });
  win.addEventListener('resize', () => close(false));
  win.addEventListener(LANGUAGE_EVENT, () => {
    label();
    if (app.desktop) annotateShortcuts(doc);
  });
}

export const recentFilesFeature: Feature = {
  id: 'recent-files',
  install(app) {
    const source = recentEntries(app.adapter);
    if (!source) return;
    // The file shortcuts exist only in the desktop window, so only there are they named.
    if (app.desktop) annotateShortcuts(app.doc);
    installMenu(app, source);
  },
};
