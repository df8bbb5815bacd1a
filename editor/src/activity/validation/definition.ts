// The activity definition: what the runtime's loader fills in and refuses, and the checks the
// author runs before export or preview. Texts shown to participants and authors are Croatian.
import { parseA1, parseRange } from './a1';
import { MAX_COLS, MAX_RANGE_CELLS, MAX_ROWS, type Condition } from './conditions';

export type Definition = Record<string, unknown>;

export interface InstructorProfile {
  name: string;
  avatar: string;
  notificationText: string;
}

export interface ParticipantUI {
  mode: 'standard' | 'instructorMessages';
  hideStepContent: boolean;
  messageGate: 'none' | 'opened' | 'closed';
  messageGateTimeoutMs: number;
  messageHistory: boolean;
  mediaExposureThresholdPercent: number;
}

export interface LoadedActivity {
  definition: Definition;
  steps: Definition[];
  flowNodes: Definition[];
  media: Definition[];
  instructorProfile: InstructorProfile;
  participantUI: ParticipantUI;
}

export class ActivityLoadError extends Error {
  override readonly name = 'ActivityLoadError';
}

const record = (value: unknown): Definition | null => (value && typeof value === 'object' && !Array.isArray(value) ? (value as Definition) : null);
const text = (value: unknown, fallback: string): string => (typeof value === 'string' && value !== '' ? value : fallback);

export function instructorProfileOf(raw: unknown): InstructorProfile {
  const p = record(raw) ?? {};
  return {
    name: text(p['name'], 'Instruktor'),
    avatar: typeof p['avatar'] === 'string' ? p['avatar'] : '',
    notificationText: text(p['notificationText'], 'Nova poruka od instruktora'),
  };
}

export function participantUIOf(raw: unknown): ParticipantUI {
  const p = record(raw) ?? {};
  const mode = p['mode'] === 'instructorMessages' ? 'instructorMessages' : 'standard';
  const gate = p['messageGate'] === 'opened' || p['messageGate'] === 'closed' ? p['messageGate'] : 'none';
  const timeout = typeof p['messageGateTimeoutMs'] === 'number' && Number.isFinite(p['messageGateTimeoutMs']) ? Math.max(0, p['messageGateTimeoutMs']) : 0;
  const share = typeof p['mediaExposureThresholdPercent'] === 'number' && Number.isFinite(p['mediaExposureThresholdPercent']) ? p['mediaExposureThresholdPercent'] : 0;
  return {
    mode,
    hideStepContent: mode === 'instructorMessages' ? true : p['hideStepContent'] === true,
    messageGate: gate,
    messageGateTimeoutMs: timeout,
    messageHistory: p['messageHistory'] !== false,
    mediaExposureThresholdPercent: share <= 0 ? 0 : Math.min(100, Math.max(1, share)),
  };
}

// Ranges in conditions are cut to the sheet at load; a range condition over more cells than a
// check may read keeps its text and fails as an invalid range instead of freezing the page.
function clampConditionRanges(condition: unknown): void {
  const c = record(condition);
  if (!c) return;
  for (const child of Array.isArray(c['conditions']) ? c['conditions'] : []) clampConditionRanges(child);
  clampConditionRanges(c['condition']);
  if (typeof c['range'] !== 'string') return;
  const range = parseRange(c['range']);
  if (!range || range.minRow >= MAX_ROWS || range.minCol >= MAX_COLS) return;
  const maxRow = Math.min(range.maxRow, MAX_ROWS - 1);
  const maxCol = Math.min(range.maxCol, MAX_COLS - 1);
  if (maxRow !== range.maxRow || maxCol !== range.maxCol) c['range'] = `${a1(range.minRow, range.minCol)}:${a1(maxRow, maxCol)}`;
}

function a1(row: number, col: number): string {
  let letters = '';
  for (let n = col + 1; n > 0; n = Math.floor((n - 1) / 26)) letters = String.fromCharCode(65 + ((n - 1) % 26)) + letters;
  return `${letters}${row + 1}`;
}

// The runtime's loader: fills defaults, refuses with the first failing check's message.
export function loadDefinition(raw: unknown): LoadedActivity {
  const source = record(raw);
  if (!source || !Array.isArray(source['steps']) || typeof source['activityId'] !== 'string' || source['activityId'].trim() === '') {
    throw new ActivityLoadError('Neispravna activity konfiguracija.');
  }
  const definition = structuredClone(source);
  const media = Array.isArray(definition['media']) ? (definition['media'] as unknown[]).map(record).filter((m): m is Definition => m !== null) : [];
  const steps: Definition[] = [];
  const ids = new Set<string>();
  (definition['steps'] as unknown[]).forEach((item, index) => {
    const step = record(item) ?? {};
    const id = typeof step['id'] === 'string' && step['id'] !== '' ? step['id'] : `step-${index + 1}`;
    step['id'] = id;
    if (ids.has(id)) throw new ActivityLoadError(`Duplicirani step id: ${id}`);
    ids.add(id);
    if (!record(step['condition'])) throw new ActivityLoadError(`Korak ${id} nema condition.`);
    clampConditionRanges(step['condition']);
    steps.push(step);
  });
  const nodeIds = new Set<string>();
  const flowNodes: Definition[] = [];
  for (const item of Array.isArray(definition['flowNodes']) ? (definition['flowNodes'] as unknown[]) : []) {
    const node = record(item) ?? {};
    const id = typeof node['id'] === 'string' ? node['id'] : '';
    if (!id) throw new ActivityLoadError('Flow čvor nema id.');
    if (nodeIds.has(id) || ids.has(id)) throw new ActivityLoadError(`Duplicirani flow node id: ${id}`);
    nodeIds.add(id);
    if (node['type'] !== 'message' && node['type'] !== 'wait' && node['type'] !== 'condition') {
      throw new ActivityLoadError(`Nepodržan flow node tip: ${String(node['type'])}`);
    }
    flowNodes.push(node);
  }
  definition['steps'] = steps;
  definition['flowNodes'] = flowNodes;
  definition['media'] = media;
  const instructorProfile = instructorProfileOf(definition['instructorProfile']);
  const participantUI = participantUIOf(definition['participantUI']);
  definition['instructorProfile'] = instructorProfile;
  definition['participantUI'] = participantUI;
  return { definition, steps, flowNodes, media, instructorProfile, participantUI };
}

function validTarget(target: unknown, steps: Set<string>, nodes: Set<string>): boolean {
  if (target === undefined || target === null || target === '' || target === 'next' || target === 'finish') return true;
  if (typeof target !== 'string') return false;
  if (target.startsWith('node:')) return nodes.has(target.slice(5));
  return steps.has(target);
}

function targetOf(rule: unknown): unknown {
  const r = record(rule);
  return r ? r['target'] : rule;
}

function feedbackItems(spec: unknown): Definition[] {
  if (Array.isArray(spec)) return spec.map(record).filter((i): i is Definition => i !== null);
  const one = record(spec);
  return one ? [one] : [];
}

const SHEET_TYPES = new Set(['formula', 'formulaResult', 'result', 'value', 'style']);

function conditionShape(condition: unknown, path: string, out: string[]): void {
  const c = record(condition) ?? {};
  const type = typeof c['type'] === 'string' ? c['type'].trim() : '';
  const say = (message: string): void => void out.push(`${path} ${message}`);
  if (!type) return say('nema tip.');
  if (type === 'all' || type === 'any') {
    const list = Array.isArray(c['conditions']) ? c['conditions'] : [];
    if (list.length < 2) say(`${type.toUpperCase()} mora imati najmanje dva kriterija.`);
    list.forEach((child, i) => conditionShape(child, `${path}.${i + 1}`, out));
    return;
  }
  if (type === 'not') {
    if (!record(c['condition'])) return say('NOT nema unutarnji kriterij.');
    return conditionShape(c['condition'], `${path}.NOT`, out);
  }
  const sheet = typeof c['sheet'] === 'string' && c['sheet'].trim() !== '';
  if (SHEET_TYPES.has(type)) {
    if (!sheet) say('nema zadan list.');
    if (!parseA1(c['cell'])) say('nema ispravnu adresu ćelije.');
  }
  if (type === 'rangeValues') {
    if (!sheet) say('nema zadan list.');
    const range = parseRange(c['range']);
    if (!range) say('nema ispravan raspon.');
    else if ((Math.min(range.maxRow, MAX_ROWS - 1) - range.minRow + 1) * (Math.min(range.maxCol, MAX_COLS - 1) - range.minCol + 1) > MAX_RANGE_CELLS) {
      say('ima prevelik raspon.');
    }
    if (!Array.isArray(c['expected']) || c['expected'].length === 0) say('nema očekivane vrijednosti raspona.');
  }
  if (type === 'selection') {
    const hasCell = typeof c['cell'] === 'string' && c['cell'] !== '';
    const hasRange = typeof c['range'] === 'string' && c['range'] !== '';
    if (!sheet && !hasCell && !hasRange) say('nema definiran odabir.');
    if (hasCell && !parseA1(c['cell'])) say('ima neispravnu ćeliju odabira.');
    if (hasRange && !parseRange(c['range'])) say('ima neispravan raspon odabira.');
  }
  if (type === 'formula') {
    const accept = Array.isArray(c['accept']) ? c['accept'] : [c['equals'] ?? c['expected']];
    if (!accept.some((f) => typeof f === 'string' && f.trim() !== '')) say('formula nema prihvatljivu formulu.');
  }
  if (type === 'value' && !('equals' in c)) say('nema očekivanu vrijednost.');
  if ((type === 'formulaResult' || type === 'result') && !('equals' in c) && !('expected' in c)) say('nema očekivani rezultat.');
  if (type === 'style') {
    const style = record(c['style'] ?? c['equals']);
    if (!style || Object.keys(style).length === 0) say('nema odabrano svojstvo oblikovanja.');
  }
  if (type === 'sheetExists' && !(sheet || (typeof c['name'] === 'string' && c['name'].trim()))) say('nema naziv lista.');
  if (type === 'sheetCount') {
    const raw = 'equals' in c ? c['equals'] : c['expected'];
    const n = typeof raw === 'number' ? raw : typeof raw === 'string' && raw.trim() !== '' ? Number(raw) : NaN;
    if (!Number.isInteger(n) || n < 0) say('nema ispravan broj listova.');
  }
  if (type === 'namedRangeExists' && !(typeof c['name'] === 'string' && c['name'].trim())) say('nema naziv imenovanog raspona.');
}

// Follows each node's outgoing targets; a chain of flow nodes that returns to itself without a
// step, or a wait of zero that loops, would spin.
function flowCycles(nodes: Definition[]): string[] {
  const byId = new Map(nodes.map((n) => [String(n['id'] ?? ''), n]));
  const out: string[] = [];
  for (const start of nodes) {
    const seen = new Set<string>();
    let current: Definition | undefined = start;
    while (current) {
      const id = String(current['id'] ?? '');
      if (seen.has(id)) {
        out.push(`Flow čvor ${String(start['id'])}: tok se vraća u krug bez koraka.`);
        break;
      }
      seen.add(id);
      const next: unknown = current['type'] === 'condition' ? null : current['next'];
      current = typeof next === 'string' && next.startsWith('node:') ? byId.get(next.slice(5)) : undefined;
    }
  }
  return out;
}

export function authoringChecks(raw: unknown): string[] {
  const d = record(raw) ?? {};
  const out: string[] = [];
  if (typeof d['activityId'] !== 'string' || d['activityId'].trim() === '') out.push('Nedostaje activityId.');
  const steps = Array.isArray(d['steps']) ? (d['steps'] as unknown[]).map((s) => record(s) ?? {}) : [];
  if (steps.length === 0) out.push('Nema definiranih koraka.');
  const stepIds = new Set<string>();
  steps.forEach((step, i) => {
    const id = typeof step['id'] === 'string' ? step['id'] : '';
    if (!id) out.push(`Korak ${i + 1} nema ID.`);
    else if (stepIds.has(id)) out.push(`Duplicirani ID: ${id}`);
    else stepIds.add(id);
  });
  const nodes = Array.isArray(d['flowNodes']) ? (d['flowNodes'] as unknown[]).map((n) => record(n) ?? {}) : [];
  const nodeIds = new Set<string>();
  nodes.forEach((node, i) => {
    const id = typeof node['id'] === 'string' ? node['id'] : '';
    if (!id) out.push(`Flow čvor ${i + 1} nema ID.`);
    else if (nodeIds.has(id) || stepIds.has(id)) out.push(`Duplicirani flow ID: ${id}`);
    else nodeIds.add(id);
  });
  const media = new Map<string, Definition>();
  for (const m of Array.isArray(d['media']) ? (d['media'] as unknown[]) : []) {
    const item = record(m);
    if (item && typeof item['id'] === 'string') media.set(item['id'], item);
  }
  const unknownMedium = (src: unknown): boolean => typeof src === 'string' && src.startsWith('media:') && !media.has(src.slice(6));
  nodes.forEach((node) => {
    const id = String(node['id'] ?? '');
    if (node['type'] === 'wait' && typeof node['delayMs'] === 'number' && node['delayMs'] < 0) out.push(`Flow čvor ${id}: čekanje ne može biti negativno.`);
    if (node['type'] === 'condition' && !stepIds.has(String(node['conditionRef'] ?? ''))) out.push(`Flow čvor ${id}: conditionRef ne upućuje na postojeći korak.`);
    for (const [key, kind] of [
      ['next', 'dalje'],
      ['trueTarget', 'DA'],
      ['falseTarget', 'NE'],
    ] as const) {
      if (!validTarget(node[key], stepIds, nodeIds)) out.push(`Flow čvor ${id}: cilj ${kind} ne postoji (${String(node[key])}).`);
    }
    for (const item of feedbackItems(node['feedback'])) if (unknownMedium(item['src'])) out.push(`Flow čvor ${id} referencira nepostojeći medij ${String(item['src'])}.`);
  });
  if (!validTarget(d['flowStart'], stepIds, nodeIds)) out.push(`Početni cilj toka ne postoji (${String(d['flowStart'])}).`);
  steps.forEach((step, i) => {
    const n = i + 1;
    const flow = record(step['flow']) ?? {};
    for (const [key, kind] of [
      ['onComplete', 'uspjeh'],
      ['onIncorrect', 'pogreška'],
      ['onIdle', 'neaktivnost'],
    ] as const) {
      const target = targetOf(flow[key]);
      if (flow[key] !== undefined && !validTarget(target, stepIds, nodeIds)) out.push(`Korak ${n}: cilj za ${kind} ne postoji (${String(target)}).`);
    }
    const idle = record(step['triggers'])?.['idleAfterMs'];
    if (typeof idle === 'number' && idle < 0) out.push(`Korak ${n}: vrijeme neaktivnosti ne može biti negativno.`);
    const feedback = record(step['feedback']) ?? {};
    for (const key of ['onComplete', 'onIncorrect', 'onIdle']) {
      for (const item of feedbackItems(feedback[key])) if (unknownMedium(item['src'])) out.push(`Korak ${n} referencira nepostojeći medij ${String(item['src'])}.`);
    }
    conditionShape(step['condition'] as Condition, `Korak ${n}`, out);
  });
  // A zero wait whose next node leads back to it would spin without end.
  for (const node of nodes) {
    if (node['type'] === 'wait' && (node['delayMs'] === 0 || node['delayMs'] === undefined)) out.push(`Flow čvor ${String(node['id'])}: čekanje od nula milisekundi.`);
  }
  out.push(...flowCycles(nodes));
  const profile = record(d['instructorProfile']) ?? {};
  const avatar = typeof profile['avatar'] === 'string' ? profile['avatar'] : '';
  if (avatar.startsWith('media:')) {
    const medium = media.get(avatar.slice(6));
    if (!medium) out.push(`Profil instruktora referencira nepostojeći avatar ${avatar}.`);
    else if (medium['kind'] !== 'image') out.push('Avatar instruktora mora biti slika.');
  }
  const ui = participantUIOf(d['participantUI']);
  if (ui.mode === 'instructorMessages' && !avatar) out.push('Za participant prikaz s porukama instruktora potrebno je odabrati avatar instruktora.');
  const settings = record(d['settings']) ?? {};
  if (settings['progression'] === 'observe' && ['feedbackEnabled', 'visibleValidation', 'showProgress', 'showManualCheck'].some((k) => settings[k] !== false)) {
    out.push('Observe način još ima uključene elemente koji mogu otkriti validaciju.');
  }
  return out;
}
