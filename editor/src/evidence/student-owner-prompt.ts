// The name prompt of a first signed save: first name and family name, locked into the package's
// evidence by the build. Resolves the cleaned names, or null when cancelled; while it is open,
// further calls share its answer.
import { cardActions, cardButton, cardText, openModalCard } from '../platform/dialogs/modal-card';
import { names } from '../packages/student-owner';

type Key = 'title' | 'explain' | 'first' | 'last' | 'agree' | 'cancel' | 'sign' | 'invalid' | 'info';

const TEXTS: Readonly<Record<string, Readonly<Record<Key, string>>>> = {
  en: {
    title: 'Sign this workbook',
    explain: 'Enter your first name and family name. They will be permanently locked to this .tcalc workbook at its first signed save. Check spelling carefully.',
    first: 'First name',
    last: 'Family name',
    agree: 'I confirm these are my own details and understand I cannot change the name later.',
    cancel: 'Cancel',
    sign: 'Sign and save',
    invalid: 'Enter both names and confirm the declaration.',
    info: 'The signature detects later modifications, but entering a name alone does not independently verify identity.',
  },
  hr: {
    title: 'Potpišite ovu radnu knjigu',
    explain: 'Unesite ime i prezime. Trajno će se vezati uz ovu .tcalc radnu knjigu pri prvom potpisanom spremanju. Pažljivo provjerite pravopis.',
    first: 'Ime',
    last: 'Prezime',
    agree: 'Potvrđujem da su ovo moji podaci i razumijem da ime kasnije ne mogu promijeniti.',
    cancel: 'Odustani',
    sign: 'Potpiši i spremi',
    invalid: 'Unesite oba imena i potvrdite izjavu.',
    info: 'Potpis otkriva kasnije izmjene, ali sam unos imena ne potvrđuje identitet.',
  },
  sl: {
    title: 'Podpišite ta delovni zvezek',
    explain: 'Vnesite ime in priimek. Ob prvem podpisanem shranjevanju bosta trajno vezana na ta delovni zvezek .tcalc. Natančno preverite črkovanje.',
    first: 'Ime',
    last: 'Priimek',
    agree: 'Potrjujem, da so to moji podatki, in razumem, da imena kasneje ne morem spremeniti.',
    cancel: 'Prekliči',
    sign: 'Podpiši in shrani',
    invalid: 'Vnesite obe imeni in potrdite izjavo.',
    info: 'Podpis zazna poznejše spremembe, sam vnos imena pa ne potrjuje identitete.',
  },
};

export interface OwnerNames {
  firstName: string;
  lastName: string;
}

export function createStudentOwnerPrompt(doc: Document, language: () => string): () => Promise<OwnerNames | null> {
  let pending: Promise<OwnerNames | null> | null = null;
  const show = (): Promise<OwnerNames | null> => {
    const text = TEXTS[language()] ?? TEXTS['en']!;
    const modal = openModalCard<OwnerNames | null>(doc, { title: text.title, dismissed: null, className: 'tavro-owner-prompt' });
    const form = doc.createElement('form');
    form.noValidate = true;
    const field = (name: string, label: string): HTMLInputElement => {
      const wrap = doc.createElement('label');
      wrap.className = 'tavro-modal-field';
      const caption = doc.createElement('span');
      caption.textContent = label;
      const input = doc.createElement('input');
      input.name = name;
      input.required = true;
      input.maxLength = 80;
      input.autocomplete = 'off';
      wrap.append(caption, input);
      form.append(wrap);
      return input;
    };
    form.append(cardText(doc, text.explain));
    const first = field('firstName', text.first);
    const last = field('lastName', text.last);
    const agreeWrap = doc.createElement('label');
    agreeWrap.className = 'tavro-modal-check';
    const agree = doc.createElement('input');
    agree.type = 'checkbox';
    agree.name = 'agree';
    agree.required = true;
    agreeWrap.append(agree, doc.createTextNode(` ${text.agree}`));
    const error = doc.createElement('p');
    error.className = 'tavro-modal-error';
    error.setAttribute('role', 'alert');
    error.setAttribute('aria-live', 'assertive');
    const info = cardText(doc, text.info);
    info.classList.add('tavro-modal-note');
    const cancel = cardButton(doc, text.cancel, 'cancel');
    const sign = cardButton(doc, text.sign, 'sign', true);
    sign.type = 'submit';
    cancel.addEventListener('click', () => modal.settle(null));
    form.append(agreeWrap, error, info, cardActions(doc, cancel, sign));
    form.addEventListener('submit', (event) => {
      event.preventDefault();
      if (!agree.checked) {
        error.textContent = text.invalid;
        return;
      }
      try {
        modal.settle(names({ firstName: first.value, lastName: last.value }));
      } catch (failure) {
        error.textContent = failure instanceof Error && failure.message ? failure.message : text.invalid;
      }
    });
    modal.card.append(form);
    first.focus();
    return modal.answer;
  };
  return () => {
    pending ??= show().finally(() => {
      pending = null;
    });
    return pending;
  };
}
