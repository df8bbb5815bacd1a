// The step editor: one step's texts, its criterion or group of criteria, three feedback editors
// and the branching rules. It edits an EditorState; the panel turns that into a step.
import type { Definition } from '../validation/definition';
import { CRITERION_TYPES, blankFields, fieldsOf, partLabel, STYLE_PROPERTIES, type CriterionFields, type CriterionType, type Logic } from './criteria';
import { area, button, checkbox, el, input, labelled, select } from './dom';
import { FEEDBACK_SLOTS, type EditorState, type FeedbackSlot, type FeedbackType } from './editor-state';
import type { Rec } from './model';
import { NODE_ICONS } from './steps';

export interface StepEditorActions {
  capture(): void;
  addPart(): void;
  updatePart(): void;
  test(): void;
  addStep(): void;
  updateStep(): void;
  rerender(): void;
}

const LOGICS: readonly (readonly [Logic, string])[] = [
  ['single', 'Jedan kriterij'],
  ['all', 'ALL · svi kriteriji moraju vrijediti'],
  ['any', 'ANY · dovoljan je jedan kriterij'],
  ['not', 'NOT · kriterij ne smije vrijediti'],
];

const FEEDBACK_TITLES: Readonly<Record<FeedbackSlot, string>> = { onComplete: 'Nakon uspjeha', onIncorrect: 'Nakon pogreške', onIdle: 'Nakon neaktivnosti' };
const FEEDBACK_TYPES: readonly (readonly [FeedbackType, string])[] = [
  ['none', 'Bez poruke'],
  ['text', 'Tekst'],
  ['audio', 'Audio'],
  ['video', 'Video'],
  ['image', 'Slika'],
];

export function targetChoices(d: Definition): [string, string][] {
  const out: [string, string][] = [
    ['next', 'Sljedeći korak po redoslijedu'],
    ['finish', 'Završi aktivnost'],
  ];
  (d['steps'] as Rec[]).forEach((s, i) => out.push([String(s['id']), `${i + 1}. ${String(s['title'] ?? s['id'])}`]));
  for (const n of d['flowNodes'] as Rec[]) out.push([`node:${String(n['id'])}`, `${NODE_ICONS[String(n['type'])] ?? ''} ${String(n['title'] ?? n['id'])}`]);
  return out;
}

export function mediaChoices(d: Definition, kind: string): [string, string][] {
  const out: [string, string][] = [['', '— odaberi iz Media Library —']];
  for (const m of d['media'] as Rec[]) if (m['kind'] === kind) out.push([String(m['id']), String(m['name'] ?? m['id'])]);
  return out;
}

function criterionFields(doc: Document, f: CriterionFields, rerender: () => void): HTMLElement {
  const box = el(doc, 'div', 'tavro-author-criterion');
  const sheet = () => labelled(doc, 'List', input(doc, f.sheet, (v) => (f.sheet = v)));
  const cell = () => labelled(doc, 'Ćelija', input(doc, f.cell, (v) => (f.cell = v)));
  const range = () => labelled(doc, 'Raspon', input(doc, f.range, (v) => (f.range = v)));
  const expected = () => labelled(doc, 'Očekivano', input(doc, f.expected, (v) => (f.expected = v)));
  const tolerance = () => {
    const i = input(doc, f.tolerance, (v) => (f.tolerance = v));
    i.placeholder = '0 = stroga usporedba';
    return labelled(doc, 'Tolerancija', i);
  };
  switch (f.type) {
    case 'formula':
      box.append(sheet(), cell(), labelled(doc, 'Prihvatljive formule (jedna po retku)', area(doc, f.accept, (v) => (f.accept = v), 3)));
      box.append(checkbox(doc, 'Zanemari $ oznake u referencama', f.ignoreAbsolute, (v) => (f.ignoreAbsolute = v)));
      box.append(checkbox(doc, 'Prihvati , i ; kao ekvivalentne separatore', f.separatorInsensitive, (v) => (f.separatorInsensitive = v)));
      break;
    case 'formulaResult':
      box.append(sheet(), cell(), expected(), tolerance());
      break;
    case 'value':
      box.append(sheet(), cell(), expected());
      break;
    case 'rangeValues':
      box.append(sheet(), range(), labelled(doc, 'Očekivane vrijednosti (JSON)', area(doc, f.expected, (v) => (f.expected = v), 4)));
      box.append(checkbox(doc, 'Provjeravaj izračunate vrijednosti', f.evaluated, (v) => (f.evaluated = v)), tolerance());
      break;
    case 'style': {
      box.append(sheet(), cell());
      const props = el(doc, 'div', 'tavro-author-props');
      for (const key of STYLE_PROPERTIES) {
        props.append(
          checkbox(doc, key, f.styleProps.includes(key), (on) => {
            f.styleProps = on ? [...f.styleProps, key] : f.styleProps.filter((k) => k !== key);
          }),
        );
      }
      const json = area(doc, f.styleJson, () => undefined, 3);
      json.readOnly = true;
      box.append(props, labelled(doc, 'Snimljeno oblikovanje', json));
      break;
    }
    case 'selection':
      box.append(sheet(), range());
      break;
    case 'sheetExists':
      box.append(labelled(doc, 'Naziv lista', input(doc, f.sheet, (v) => (f.sheet = v))));
      break;
    case 'sheetCount': {
      const n = input(doc, f.count, (v) => (f.count = v), 'number');
      n.min = '1';
      box.append(labelled(doc, 'Broj listova', n));
      break;
    }
    case 'chartExists':
      box.append(sheet(), labelled(doc, 'Vrsta grafikona (neobavezno)', input(doc, f.chartType, (v) => (f.chartType = v))), labelled(doc, 'Naslov (neobavezno)', input(doc, f.title, (v) => (f.title = v))));
      break;
    case 'tableExists':
      box.append(sheet(), labelled(doc, 'Naziv tablice (neobavezno)', input(doc, f.name, (v) => (f.name = v))));
      break;
    case 'namedRangeExists':
      box.append(labelled(doc, 'Naziv', input(doc, f.name, (v) => (f.name = v))));
      break;
  }
  void rerender;
  return box;
}

function feedbackEditor(doc: Document, d: Definition, state: EditorState, slot: FeedbackSlot, rerender: () => void): HTMLElement {
  const draft = state.feedback[slot];
  const box = el(doc, 'fieldset', 'tavro-author-feedback');
  box.dataset['slot'] = slot;
  box.append(el(doc, 'legend', '', FEEDBACK_TITLES[slot]));
  box.append(
    labelled(
      doc,
      'Vrsta poruke',
      select(doc, FEEDBACK_TYPES, draft.type, (v) => {
        draft.type = v as FeedbackType;
        // A picked medium that no longer fits the type is let go.
        const picked = draft.content.startsWith('media:') ? draft.content.slice(6) : null;
        if (picked !== null && !(d['media'] as Rec[]).some((m) => m['id'] === picked && m['kind'] === v)) draft.content = '';
        rerender();
      }),
    ),
  );
  if (draft.type === 'none') return box;
  box.append(labelled(doc, 'Naslov', input(doc, draft.title, (v) => (draft.title = v))));
  if (draft.type !== 'text') {
    const picked = draft.content.startsWith('media:') ? draft.content.slice(6) : '';
    box.append(
      labelled(
        doc,
        'Medij',
        select(doc, mediaChoices(d, draft.type), picked, (v) => {
          draft.content = v ? `media:${v}` : '';
          rerender();
        }),
      ),
    );
  }
  box.append(labelled(doc, draft.type === 'text' ? 'Poruka' : 'Izvor (URL ili putanja)', area(doc, draft.content, (v) => (draft.content = v), 2)));
  if (draft.type === 'audio' || draft.type === 'video') box.append(checkbox(doc, 'Automatski reproduciraj', draft.autoplay, (v) => (draft.autoplay = v)));
  if (slot === 'onIncorrect') {
    const n = input(doc, String(draft.afterAttempts), (v) => (draft.afterAttempts = Math.max(1, Math.floor(Number(v)) || 1)), 'number');
    n.min = '1';
    box.append(labelled(doc, 'Pokaži nakon pokušaja', n));
  }
  return box;
}

function branching(doc: Document, d: Definition, state: EditorState): HTMLElement {
  const box = el(doc, 'fieldset', 'tavro-author-branching');
  box.append(el(doc, 'legend', '', 'Grananje i vremenski okidač'));
  const choices = targetChoices(d);
  box.append(labelled(doc, 'Nakon uspjeha', select(doc, choices, state.success, (v) => (state.success = v))));
  const attempts = input(doc, String(state.attempts), (v) => (state.attempts = Math.max(0, Math.floor(Number(v)) || 0)), 'number');
  attempts.min = '0';
  box.append(labelled(doc, 'Pogreška nakon N pokušaja (0 = bez grananja)', attempts));
  box.append(labelled(doc, 'Tada idi na', select(doc, choices, state.incorrectTarget, (v) => (state.incorrectTarget = v))));
  const idle = input(doc, String(state.idleSeconds), (v) => (state.idleSeconds = Math.max(0, Number(v) || 0)), 'number');
  idle.min = '0';
  box.append(labelled(doc, 'Neaktivnost (sekunde, 0 = isključeno)', idle));
  box.append(labelled(doc, 'Nakon neaktivnosti idi na', select(doc, choices, state.idleTarget, (v) => (state.idleTarget = v))));
  return box;
}

export function renderStepEditor(doc: Document, d: Definition, state: EditorState, editingIndex: number, actions: StepEditorActions): HTMLElement {
  const root = el(doc, 'div', 'tavro-author-step-editor');
  const id = input(doc, state.id, (v) => (state.id = v));
  id.placeholder = 'automatski iz naslova';
  root.append(labelled(doc, 'ID koraka', id));
  root.append(labelled(doc, 'Naslov', input(doc, state.title, (v) => (state.title = v))));
  root.append(labelled(doc, 'Uputa', area(doc, state.instruction, (v) => (state.instruction = v), 3)));
  root.append(labelled(doc, 'Savjet', input(doc, state.hint, (v) => (state.hint = v))));
  root.append(
    labelled(
      doc,
      'Logika uvjeta',
      select(doc, LOGICS, state.logic, (v) => {
        state.logic = v as Logic;
        actions.rerender();
      }),
    ),
  );
  root.append(
    labelled(
      doc,
      'Vrsta kriterija',
      select(doc, CRITERION_TYPES, state.fields.type, (v) => {
        const next = blankFields(v as CriterionType);
        next.sheet = state.fields.sheet;
        next.cell = state.fields.cell;
        next.range = state.fields.range;
        next.negate = state.fields.negate;
        state.fields = next;
        actions.rerender();
      }),
    ),
  );
  root.append(criterionFields(doc, state.fields, actions.rerender));
  const row = el(doc, 'div', 'tavro-author-row');
  row.append(button(doc, 'Snimi trenutno stanje', actions.capture));
  root.append(row);
  if (state.logic === 'all' || state.logic === 'any') {
    const group = el(doc, 'div', 'tavro-author-group');
    group.append(checkbox(doc, 'NOT samo za ovaj kriterij', state.fields.negate, (v) => (state.fields.negate = v)));
    const buttons = el(doc, 'div', 'tavro-author-row');
    buttons.append(
      button(doc, 'Dodaj kriterij u grupu', actions.addPart),
      button(doc, 'Ažuriraj odabrani kriterij', actions.updatePart),
      button(doc, 'Novi kriterij', () => {
        state.fields = blankFields(state.fields.type);
        state.selectedPart = -1;
        actions.rerender();
      }),
    );
    group.append(buttons);
    const list = el(doc, 'ol', 'tavro-author-parts');
    state.parts.forEach((part, i) => {
      const item = el(doc, 'li');
      if (i === state.selectedPart) item.dataset['selected'] = 'true';
      const pick = button(doc, partLabel(part, i + 1), () => {
        state.selectedPart = i;
        state.fields = fieldsOf(part);
        actions.rerender();
      }, 'tavro-author-link');
      const remove = button(doc, '×', () => {
        state.parts.splice(i, 1);
        if (state.selectedPart >= state.parts.length) state.selectedPart = state.parts.length - 1;
        actions.rerender();
      }, 'tavro-author-icon');
      remove.setAttribute('aria-label', `Ukloni kriterij ${i + 1}`);
      item.append(pick, remove);
      list.append(item);
    });
    group.append(list);
    root.append(group);
  }
  const test = el(doc, 'div', 'tavro-author-row');
  test.append(button(doc, 'Testiraj uvjet na trenutačnom dokumentu', actions.test));
  root.append(test);
  for (const slot of FEEDBACK_SLOTS) root.append(feedbackEditor(doc, d, state, slot, actions.rerender));
  root.append(branching(doc, d, state));
  const save = el(doc, 'div', 'tavro-author-row');
  const update = button(doc, 'Ažuriraj odabrani korak', actions.updateStep);
  update.disabled = editingIndex < 0;
  save.append(button(doc, 'Dodaj kao novi korak', actions.addStep, 'tavro-author-button tavro-author-primary'), update);
  root.append(save);
  return root;
}
