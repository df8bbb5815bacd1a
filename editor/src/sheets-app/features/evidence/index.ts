// Evidence and ownership on the Review tab: the evidence viewer, and signing the workbook as its
// student owner (the first signed save asks for the names).
import { askForeignSigner } from '../../../evidence/foreign-signer';
import { registerEvidenceTexts } from '../../../evidence/evidence-texts';
import { createEvidenceViewer, OPEN_ATTRIBUTE, type EvidenceViewer } from '../../../evidence/evidence-viewer';
import { publishService } from '../../../services/publish';
import { LANGUAGE_EVENT } from '../../../settings/settings-apply';
import type { Feature, SheetsApp } from '../feature';

registerEvidenceTexts();

const viewers = new WeakMap<Document, EvidenceViewer>();

function viewerFor(app: SheetsApp): EvidenceViewer {
  let viewer = viewers.get(app.doc);
  if (!viewer) {
    viewer = createEvidenceViewer(app.doc, () => app.adapter?.getCurrentEvidence?.() ?? { available: false, reason: 'unavailable' });
    viewers.set(app.doc, viewer);
  }
  return viewer;
}

function hasOwner(evidence: unknown): boolean {
  if (typeof evidence !== 'object' || evidence === null) return false;
  const authorship = Reflect.get(evidence, 'authorship') as unknown;
  return typeof authorship === 'object' && authorship !== null && typeof Reflect.get(authorship, 'studentOwner') === 'object';
}

async function signWorkbook(app: SheetsApp): Promise<void> {
  const viewer = viewerFor(app);
  if (hasOwner(app.adapter?.getCurrentEvidence?.())) {
    await viewer.open();
    return;
  }
  const shell = Reflect.get(app.win, 'TavroSheetsApp') as { saveWorkbook?: (saveAs?: boolean) => Promise<boolean> } | undefined;
  if (!shell?.saveWorkbook) return;
  if (await shell.saveWorkbook(false)) await viewer.open();
}

export const evidenceFeature: Feature = {
  id: 'evidence',
  actions: [
    { id: 'evidence-open', tab: 'review', group: 'evidence', textKey: 'evidence.open', fallback: 'Evidence', icon: 'info', run: (app) => void viewerFor(app).open() },
    {
      id: 'evidence-sign',
      tab: 'review',
      group: 'evidence',
      textKey: 'evidence.sign',
      fallback: 'Sign this workbook',
      icon: 'file-pen',
      run: (app) => void signWorkbook(app),
      enabled: (app) => typeof app.adapter?.saveWorkbook === 'function',
    },
  ],
  install(app) {
    const viewer = viewerFor(app);
    app.hooks.foreignSignerDialog ??= () => askForeignSigner(app.doc);
    app.win.addEventListener(LANGUAGE_EVENT, () => viewer.refreshText());
    app.doc.addEventListener('click', (event) => {
      const target = event.target instanceof Element ? event.target.closest(`[${OPEN_ATTRIBUTE}]`) : null;
      if (target) void viewer.open();
    });
    publishService('TavroStudyEvidenceUI', { version: '1.2.1', open: (evidence?: unknown) => viewer.open(evidence), close: () => viewer.close(), refreshText: () => viewer.refreshText() }, app.win as unknown as typeof globalThis);
  },
};
