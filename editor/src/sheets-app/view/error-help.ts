// The formula bar's help for an error result: a button naming the error, and on press the
// error's explanation below the bar. Texts are set as text.
import { t } from '../../ui/texts';

const EXPLANATIONS: Record<string, [string, string]> = {
  '#DIV/0!': ['error.div0', 'A formula divides by zero or by an empty cell. Check the denominator.'],
  '#REF!': ['error.ref', 'A referenced cell, range, or sheet does not exist. Review the references.'],
  '#VALUE!': ['error.value', 'The formula received an incompatible type of value. Check text versus numbers and function arguments.'],
  '#NAME?': ['error.name', 'The function or defined name was not recognized. Check spelling and quotation marks.'],
  '#N/A': ['error.na', 'A requested value was not found. Check lookup values and search ranges.'],
  '#NUM!': ['error.num', 'A numeric argument or calculation is outside the supported range.'],
  '#SPILL!': ['error.spill', 'The dynamic array cannot expand. Clear cells that block its output range.'],
  '#CYCLE!': ['error.cycle', 'The formula depends on itself, directly or indirectly. Break the circular reference.'],
  '#CALC!': ['error.calc', 'The calculation could not be completed. Check arguments, ranges and array dimensions.'],
};

export function explainError(error: string): string | null {
  const entry = EXPLANATIONS[error];
  return entry ? t(entry[0], entry[1]) : null;
}

export class ErrorHelp {
  readonly button: HTMLButtonElement;
  readonly popup: HTMLDivElement;
  #shown = '';

  constructor(doc: Document) {
    this.button = doc.createElement('button');
    this.button.type = 'button';
    this.button.className = 'error-help';
    this.button.hidden = true;
    this.popup = doc.createElement('div');
    this.popup.className = 'error-help-popup';
    this.popup.setAttribute('role', 'status');
    this.popup.hidden = true;
    this.button.addEventListener('click', () => {
      const error = this.button.dataset['error'] ?? '';
      const text = explainError(error);
      if (!text) return;
      this.popup.textContent = `${error} — ${text}`;
      this.popup.hidden = false;
    });
  }

  // The active cell and its result; the popup closes when either changes.
  show(key: string, error: string | null): void {
    const shown = `${key}|${error ?? ''}`;
    if (shown === this.#shown) return;
    this.#shown = shown;
    this.popup.hidden = true;
    const known = error !== null && explainError(error) !== null;
    this.button.hidden = !known;
    if (known) {
      this.button.dataset['error'] = error;
      this.button.textContent = error;
      this.button.setAttribute('aria-label', `${t('error.explain', 'Explain error')} ${error}`);
      this.button.title = t('error.explain', 'Explain error');
    }
  }
}
