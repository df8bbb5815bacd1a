// Review tab: protect or unprotect the sheet, protect the workbook's structure.
import { t } from '../../../ui/texts';
import type { Feature, SheetsApp } from '../feature';
import { openProtectSheet, sheetIsProtected, unprotectSheet } from './protection-ui';

function toggleSheet(app: SheetsApp): void {
  if (sheetIsProtected(app)) void unprotectSheet(app);
  else openProtectSheet(app);
}

// "Protected" in the status bar while the current sheet is.
function installStatus(app: SheetsApp): void {
  const bar = app.doc.querySelector('.status-bar');
  if (!bar) return;
  const mark = app.doc.createElement('span');
  mark.className = 'status-protected';
  mark.dataset['textKey'] = 'protectedStatus';
  mark.dataset['textFallback'] = 'Protected';
  mark.textContent = t('protectedStatus', 'Protected');
  mark.hidden = true;
  bar.append(mark);
  const sync = (): void => {
    mark.hidden = !sheetIsProtected(app);
  };
  for (const event of ['changed', 'selection', 'loaded'] as const) app.session.events.on(event, sync);
  sync();
}

export const protectionFeature: Feature = {
  id: 'protection',
  install: installStatus,
  actions: [
    {
      id: 'protect-sheet',
      tab: 'review',
      group: 'protection',
      groupTextKey: 'protection',
      groupFallback: 'Protection',
      textKey: 'protectSheet',
      fallback: 'Protect Sheet',
      run: toggleSheet,
      render(app) {
        const button = app.doc.createElement('button');
        button.type = 'button';
        button.className = 'ribbon-button ribbon-large';
        button.dataset['command'] = 'protect-sheet';
        button.dataset['lucide'] = 'lock';
        const label = app.doc.createElement('span');
        label.className = 'label';
        button.append(label);
        button.addEventListener('click', () => toggleSheet(app));
        return button;
      },
      sync(app, element) {
        const locked = sheetIsProtected(app);
        const text = locked ? t('unprotectSheet', 'Unprotect Sheet') : t('protectSheet', 'Protect Sheet');
        const label = element.querySelector('.label');
        if (label) label.textContent = text;
        element.title = `${text} — ${t('protectionHint', 'Guards against accidental changes; not a security measure.')}`;
        element.setAttribute('aria-pressed', String(locked));
      },
    },
    {
      id: 'protect-structure',
      tab: 'review',
      group: 'protection',
      textKey: 'protectWorkbookStructure',
      fallback: 'Protect Workbook Structure',
      icon: 'lock-keyhole',
      size: 'large',
      pressed: (app) => app.session.model.properties.protectStructure === true,
      run(app) {
        app.dispatch({ type: 'setStructureProtection', protect: app.session.model.properties.protectStructure !== true });
      },
    },
  ],
};
