// A workbook signed with a key this computer does not hold cannot be re-sealed here. Rather than
// a bare error, the student hears why and may keep the work as a new workbook signed here.
import { cardActions, cardButton, cardText, openModalCard } from '../platform/dialogs/modal-card';
import { t } from '../ui/texts';
import { registerEvidenceTexts } from './evidence-texts';

export function isForeignSignerError(error: unknown): boolean {
  const message = error instanceof Error ? error.message : typeof error === 'string' ? error : '';
  return /original signing key is required/i.test(message);
}

export function askForeignSigner(doc: Document): Promise<'save-new' | 'cancel'> {
  registerEvidenceTexts();
  const modal = openModalCard<'save-new' | 'cancel'>(doc, {
    title: t('evidence.foreignTitle'),
    dismissed: 'cancel',
    className: 'tavro-foreign-signer',
    role: 'alertdialog',
  });
  const cancel = cardButton(doc, t('evidence.cancel'), 'cancel');
  const saveNew = cardButton(doc, t('evidence.saveNew'), 'save-new', true);
  cancel.addEventListener('click', () => modal.settle('cancel'));
  saveNew.addEventListener('click', () => modal.settle('save-new'));
  modal.card.append(cardText(doc, t('evidence.foreignText')), cardActions(doc, cancel, saveNew));
  saveNew.focus();
  return modal.answer;
}
