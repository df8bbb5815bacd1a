// The questions of the save flow: the format choice, yes/no questions and the unsaved-changes
// question of the close protocol.
import { adapterText, FORMAT_LABELS, type WorkbookFormat } from '../adapter-texts';
import { cardActions, cardButton, cardText, openModalCard } from './modal-card';

export type UnsavedDecision = 'save' | 'discard' | 'cancel';

export interface AdapterDialogs {
  chooseFormat(preset: WorkbookFormat, note: string | null): Promise<WorkbookFormat | null>;
  confirm(text: string): Promise<boolean>;
  unsavedChanges(): Promise<UnsavedDecision>;
}

const UNSAVED_TEXTS: Readonly<Record<string, readonly [string, string, string, string, string]>> = {
  en: ['Unsaved changes', 'Save your changes before continuing?', 'Don’t Save', 'Cancel', 'Save'],
  hr: ['Nespremljene promjene', 'Spremiti promjene prije nastavka?', 'Ne spremaj', 'Odustani', 'Spremi'],
  sl: ['Neshranjene spremembe', 'Želite shraniti spremembe pred nadaljevanjem?', 'Ne shrani', 'Prekliči', 'Shrani'],
};

export function createAdapterDialogs(doc: Document, language: () => string): AdapterDialogs {
  return {
    chooseFormat(preset, note) {
      const lang = language();
      const modal = openModalCard<WorkbookFormat | null>(doc, { title: adapterText('save', lang), dismissed: null, className: 'tavro-format-dialog' });
      if (note) modal.card.append(cardText(doc, note));
      const label = doc.createElement('label');
      label.className = 'tavro-modal-field';
      const caption = doc.createElement('span');
      caption.textContent = adapterText('format', lang);
      const select = doc.createElement('select');
      select.name = 'format';
      for (const [format, text] of FORMAT_LABELS) {
        const option = doc.createElement('option');
        option.value = format;
        option.textContent = text;
        option.selected = format === preset;
        select.append(option);
      }
      label.append(caption, select);
      const cancel = cardButton(doc, adapterText('cancel', lang), 'cancel');
      const next = cardButton(doc, adapterText('next', lang), 'next', true);
      cancel.addEventListener('click', () => modal.settle(null));
      next.addEventListener('click', () => modal.settle(select.value as WorkbookFormat));
      select.addEventListener('keydown', (event) => {
        if (event.key === 'Enter') {
          event.preventDefault();
          modal.settle(select.value as WorkbookFormat);
        }
      });
      modal.card.append(label, cardActions(doc, cancel, next));
      select.focus();
      return modal.answer;
    },
    confirm(text) {
      const lang = language();
      const modal = openModalCard<boolean>(doc, { title: adapterText('save', lang), dismissed: false, role: 'alertdialog', className: 'tavro-confirm-dialog' });
      const body = cardText(doc, text);
      body.style.whiteSpace = 'pre-line';
      const cancel = cardButton(doc, adapterText('cancel', lang), 'cancel');
      const ok = cardButton(doc, adapterText('ok', lang), 'ok', true);
      cancel.addEventListener('click', () => modal.settle(false));
      ok.addEventListener('click', () => modal.settle(true));
      modal.card.append(body, cardActions(doc, cancel, ok));
      ok.focus();
      return modal.answer;
    },
    unsavedChanges() {
      const [title, detail, dontSave, cancelText, saveText] = UNSAVED_TEXTS[language()] ?? UNSAVED_TEXTS['en']!;
      const modal = openModalCard<UnsavedDecision>(doc, { title, dismissed: 'cancel', role: 'alertdialog', className: 'tavro-unsaved-dialog' });
      const discard = cardButton(doc, dontSave, 'discard');
      const cancel = cardButton(doc, cancelText, 'cancel');
      const save = cardButton(doc, saveText, 'save', true);
      discard.addEventListener('click', () => modal.settle('discard'));
      cancel.addEventListener('click', () => modal.settle('cancel'));
      save.addEventListener('click', () => modal.settle('save'));
      modal.card.append(cardText(doc, detail), cardActions(doc, discard, cancel, save));
      save.focus();
      return modal.answer;
    },
  };
}
