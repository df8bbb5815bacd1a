// The evidence viewer: one modal at a time, refreshed in place; only the answer to the latest
// request is shown, so two quick opens never show the older result.
import { cardActions, cardButton, openModalCard, type ModalCard } from '../platform/dialogs/modal-card';
import { t } from '../ui/texts';
import { registerEvidenceTexts } from './evidence-texts';
import { renderEvidence } from './evidence-view';

export const VIEWED_EVENT = 'tavro:authorship-evidence-viewed';
export const OPEN_ATTRIBUTE = 'data-tavro-study-evidence-open';

export interface EvidenceViewer {
  // Without an argument, the current file's evidence; with one, that evidence (of a package
  // inspected elsewhere, for example one a teacher was handed).
  open(evidence?: unknown): Promise<void>;
  close(): void;
  refreshText(): void;
  isOpen(): boolean;
}

type Rec = Record<string, unknown>;
const rec = (value: unknown): Rec => (typeof value === 'object' && value !== null ? (value as Rec) : {});

export function createEvidenceViewer(doc: Document, current: () => unknown): EvidenceViewer {
  registerEvidenceTexts();
  let modal: ModalCard<null> | null = null;
  let body: HTMLElement | null = null;
  let request = 0;
  let shown: unknown = undefined;

  const heading = () => modal?.card.querySelector<HTMLElement>('.tavro-modal-title') ?? null;

  const ensure = (): HTMLElement => {
    if (modal && body) return body;
    modal = openModalCard<null>(doc, { title: t('evidence.title'), dismissed: null, className: 'tavro-evidence-card' });
    const card = modal.card;
    body = doc.createElement('div');
    body.className = 'tavro-evidence-body';
    body.setAttribute('aria-live', 'polite');
    const close = cardButton(doc, t('evidence.close'), 'close', true);
    close.addEventListener('click', () => modal?.settle(null));
    card.append(body, cardActions(doc, close));
    void modal.answer.then(() => {
      modal = null;
      body = null;
      shown = undefined;
    });
    close.focus();
    return body;
  };

  const paint = (target: HTMLElement, evidence: unknown): void => {
    target.replaceChildren(renderEvidence(doc, evidence));
  };

  return {
    async open(given?: unknown) {
      const mine = ++request;
      const target = ensure();
      const loading = doc.createElement('p');
      loading.className = 'tavro-evidence-text';
      loading.textContent = t('evidence.loading');
      target.replaceChildren(loading);
      let evidence: unknown;
      try {
        evidence = given === undefined ? await current() : given;
      } catch {
        evidence = null;
      }
      if (mine !== request || body !== target) return;
      shown = evidence;
      paint(target, evidence);
      const e = rec(evidence);
      if (e['available'] === true) {
        const owner = rec(rec(e['authorship'])['studentOwner']);
        const manifest = rec(e['manifest']);
        doc.dispatchEvent(
          new CustomEvent(VIEWED_EVENT, {
            detail: {
              projectId: String(manifest['projectId'] ?? ''),
              contentSha256: String(manifest['contentSha256'] ?? ''),
              signed: rec(e['verification'])['status'] === 'verified' && typeof owner['fullName'] === 'string' && owner['fullName'] !== '',
              dirty: e['dirty'] === true,
            },
          }),
        );
      }
    },
    close() {
      request += 1;
      modal?.settle(null);
    },
    refreshText() {
      const title = heading();
      if (title) title.textContent = t('evidence.title');
      const close = modal?.card.querySelector<HTMLElement>('[data-action="close"]');
      if (close) close.textContent = t('evidence.close');
      if (body && shown !== undefined) paint(body, shown);
    },
    isOpen: () => modal !== null,
  };
}
