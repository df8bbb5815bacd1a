// The candidates of formula autocomplete for the current workbook and sheet: the core's function
// list (read once) and the model's defined names (read again after a change).
import type { FunctionSignature } from '../../engine/commands/function-list';
import type { DocumentSession } from '../session/session';
import { assistArgs, assistDescription } from './assist-texts';
import { buildCatalog, type AssistCandidate, type NameRecord } from './formula-assist';
import type { AssistSource } from './autocomplete';
import { t } from '../../ui/texts';

// Research studies switch the formula aids off.
export function formulaAidsOff(doc: Document): boolean {
  try {
    return new URLSearchParams(doc.defaultView?.location.search ?? '').get('orvResearch') === '1';
  } catch {
    return false;
  }
}

export class AssistCatalog implements AssistSource {
  readonly #session: DocumentSession;
  readonly #sheet: () => string;
  readonly #enabled: boolean;
  #functions: readonly FunctionSignature[] | null = null;
  #built: { model: object; key: string; list: AssistCandidate[]; byName: Map<string, AssistCandidate> } | null = null;

  constructor(session: DocumentSession, sheet: () => string, enabled: boolean) {
    this.#session = session;
    this.#sheet = sheet;
    this.#enabled = enabled;
  }

  enabled(): boolean {
    return this.#enabled;
  }

  #current(): { list: AssistCandidate[]; byName: Map<string, AssistCandidate> } {
    const session = this.#session;
    const key = `${session.revision}|${this.#sheet()}`;
    if (this.#built?.key === key && this.#built.model === session.model) return this.#built;
    if (!this.#functions) {
      const answer = session.runner.run('functionList', {});
      this.#functions = answer.ok ? answer.result.functions : [];
    }
    const names = session.model.namedRanges as NameRecord[];
    const list = buildCatalog(this.#functions, names, this.#sheet(), {
      args: assistArgs,
      description: assistDescription,
      functionsLabel: t('assist.functions', 'Functions'),
      workbookLabel: t('assist.workbookName', 'Workbook name'),
      sheetLabel: t('assist.sheetName', 'Sheet name'),
    });
    const byName = new Map(list.map((c) => [c.name.toUpperCase(), c]));
    this.#built = { model: session.model, key, list, byName };
    return this.#built;
  }

  catalog(): readonly AssistCandidate[] {
    return this.#current().list;
  }

  lookup(name: string): AssistCandidate | null {
    return this.#current().byName.get(name.toUpperCase()) ?? null;
  }
}
