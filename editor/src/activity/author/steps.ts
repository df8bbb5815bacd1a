// Edits of the working copy's steps and flow nodes, each keeping the definition's references
// whole: deleting a step or node repairs every rule, node and start that pointed at it.
import type { Definition } from '../validation/definition';
import { authorSafeId, record, uniqueId, type Rec } from './model';

const stepsOf = (d: Definition): Rec[] => d['steps'] as Rec[];
const nodesOf = (d: Definition): Rec[] => d['flowNodes'] as Rec[];

export function takenIds(d: Definition, except?: Rec): Set<string> {
  return new Set([...stepsOf(d), ...nodesOf(d)].filter((item) => item !== except).map((item) => String(item['id'])));
}

// The id a built step gets: the typed id, else the title, made safe and unique among the rest.
export function stepIdFor(d: Definition, typedId: string, title: string, replacing: Rec | null): string {
  const base = authorSafeId(typedId.trim() || title, 'step');
  return uniqueId(base, takenIds(d, replacing ?? undefined));
}

export function addStep(d: Definition, step: Rec): Rec {
  stepsOf(d).push(step);
  return step;
}

export function replaceStep(d: Definition, index: number, step: Rec): void {
  const steps = stepsOf(d);
  const old = steps[index];
  if (!old) return;
  const oldId = String(old['id']);
  steps[index] = step;
  const newId = String(step['id']);
  if (oldId !== newId) renameTarget(d, oldId, newId, `step:${oldId}`, `step:${newId}`);
}

function renameTarget(d: Definition, from: string, to: string, fromKey: string, toKey: string): void {
  const swap = (target: unknown): unknown => (target === from ? to : target);
  if (d['flowStart'] === from) d['flowStart'] = to;
  for (const step of stepsOf(d)) {
    const flow = record(step['flow']);
    if (!flow) continue;
    for (const key of ['onComplete', 'onIncorrect', 'onIdle']) {
      const rule = record(flow[key]);
      if (rule) rule['target'] = swap(rule['target']);
      else if (flow[key] !== undefined) flow[key] = swap(flow[key]);
    }
  }
  for (const node of nodesOf(d)) {
    for (const key of ['next', 'trueTarget', 'falseTarget']) if (node[key] !== undefined) node[key] = swap(node[key]);
    if (node['conditionRef'] === from) node['conditionRef'] = to;
  }
  const layout = record(d['flowLayout']);
  if (layout && layout[fromKey]) {
    layout[toKey] = layout[fromKey];
    delete layout[fromKey];
  }
}

export function duplicateStep(d: Definition, index: number): Rec | null {
  const steps = stepsOf(d);
  const source = steps[index];
  if (!source) return null;
  const copy = structuredClone(source);
  copy['id'] = uniqueId(`${String(source['id'])}-copy`, takenIds(d));
  steps.splice(index + 1, 0, copy);
  return copy;
}

export function moveStep(d: Definition, index: number, by: -1 | 1): number {
  const steps = stepsOf(d);
  const to = index + by;
  if (index < 0 || to < 0 || to >= steps.length) return index;
  [steps[index], steps[to]] = [steps[to] as Rec, steps[index] as Rec];
  return to;
}

export function deleteStep(d: Definition, index: number): void {
  const steps = stepsOf(d);
  const gone = steps[index];
  if (!gone) return;
  const id = String(gone['id']);
  steps.splice(index, 1);
  const layout = record(d['flowLayout']);
  if (layout) delete layout[`step:${id}`];
  const first = steps[0] ? String(steps[0]['id']) : '';
  dropRulesTo(steps, id);
  for (const node of nodesOf(d)) {
    if (node['conditionRef'] === id) node['conditionRef'] = first;
    for (const key of ['next', 'trueTarget', 'falseTarget']) if (node[key] === id) node[key] = 'finish';
  }
  if (d['flowStart'] === id) d['flowStart'] = first || 'finish';
}

// Rules that led to a removed target: success goes on in order, mistakes and idleness no longer branch.
function dropRulesTo(steps: Rec[], target: string): void {
  for (const step of steps) {
    const flow = record(step['flow']);
    if (!flow) continue;
    if (targetOf(flow['onComplete']) === target) flow['onComplete'] = { target: 'next' };
    for (const key of ['onIncorrect', 'onIdle']) {
      if (targetOf(flow[key]) !== target) continue;
      delete flow[key];
      if (key === 'onIdle') delete record(step['triggers'])?.['idleAfterMs'];
    }
  }
}

export function targetOf(rule: unknown): unknown {
  const r = record(rule);
  return r ? r['target'] : rule;
}

export type NodeType = 'message' | 'wait' | 'condition';

// A node added in the designer, with its place on the canvas.
export function addNode(d: Definition, type: NodeType): Rec {
  const first = stepsOf(d)[0];
  const id = uniqueId(type, takenIds(d));
  const node: Rec =
    type === 'message'
      ? { id, type, title: 'Poruka', feedback: { type: 'text', message: 'Poruka korisniku.' }, next: 'finish' }
      : type === 'wait'
        ? { id, type, title: 'Čekanje', delayMs: 3000, next: 'finish' }
        : { id, type, title: 'Uvjet', conditionRef: first ? String(first['id']) : '', trueTarget: 'finish', falseTarget: 'finish' };
  nodesOf(d).push(node);
  const layout = (record(d['flowLayout']) ?? {}) as Rec;
  layout[`aux:${id}`] = { x: 500, y: 220 + (nodesOf(d).length - 1) * 80 };
  d['flowLayout'] = layout;
  return node;
}

export function deleteNode(d: Definition, id: string): void {
  const nodes = nodesOf(d);
  const at = nodes.findIndex((n) => n['id'] === id);
  if (at < 0) return;
  nodes.splice(at, 1);
  const ref = `node:${id}`;
  const layout = record(d['flowLayout']);
  if (layout) delete layout[`aux:${id}`];
  dropRulesTo(stepsOf(d), ref);
  for (const node of nodes) for (const key of ['next', 'trueTarget', 'falseTarget']) if (node[key] === ref) node[key] = 'finish';
  if (d['flowStart'] === ref) d['flowStart'] = 'finish';
}

export type Port = 'start' | 'success' | 'incorrect' | 'idle' | 'next' | 'true' | 'false';

// A link drawn in the designer: the source's output now leads to the target (a step id,
// "node:" + id or "finish").
export function connect(d: Definition, source: { kind: 'start' | 'step' | 'node'; id: string }, port: Port, target: string): void {
  if (source.kind === 'start') {
    d['flowStart'] = target;
    return;
  }
  if (source.kind === 'node') {
    const node = nodesOf(d).find((n) => n['id'] === source.id);
    if (!node) return;
    if (port === 'true') node['trueTarget'] = target;
    else if (port === 'false') node['falseTarget'] = target;
    else node['next'] = target;
    return;
  }
  const step = stepsOf(d).find((s) => s['id'] === source.id);
  if (!step) return;
  const flow = (record(step['flow']) ?? {}) as Rec;
  step['flow'] = flow;
  if (port === 'success') flow['onComplete'] = { target };
  else if (port === 'incorrect') {
    const attempts = Number(record(flow['onIncorrect'])?.['afterAttempts']);
    flow['onIncorrect'] = { afterAttempts: Number.isFinite(attempts) && attempts >= 1 ? Math.floor(attempts) : 1, target };
  } else if (port === 'idle') {
    flow['onIdle'] = { target };
    const triggers = (record(step['triggers']) ?? {}) as Rec;
    const idle = Number(triggers['idleAfterMs']);
    triggers['idleAfterMs'] = Number.isFinite(idle) && idle > 0 ? Math.max(1000, idle) : 30000;
    step['triggers'] = triggers;
  }
}

// Where a port leads, with "next" resolved to the step after (the first step from the start
// and from nodes); null when the port has no rule.
export function portTarget(d: Definition, source: { kind: 'start' | 'step' | 'node'; id: string }, port: Port): string | null {
  const steps = stepsOf(d);
  const firstStep = steps[0] ? String(steps[0]['id']) : 'finish';
  const resolve = (target: unknown, after: number): string => {
    if (target === undefined || target === null || target === '' || target === 'next') {
      const next = steps[after + 1];
      return next ? String(next['id']) : 'finish';
    }
    return String(target);
  };
  if (source.kind === 'start') return resolve(d['flowStart'], -1);
  if (source.kind === 'node') {
    const node = nodesOf(d).find((n) => n['id'] === source.id);
    if (!node) return null;
    const key = port === 'true' ? 'trueTarget' : port === 'false' ? 'falseTarget' : 'next';
    const value = node[key];
    if (value === undefined) return 'finish';
    return value === 'next' ? firstStep : String(value);
  }
  const index = steps.findIndex((s) => s['id'] === source.id);
  const step = steps[index];
  if (!step) return null;
  const flow = record(step['flow']) ?? {};
  if (port === 'success') return resolve(targetOf(flow['onComplete']), index);
  if (port === 'incorrect') return flow['onIncorrect'] === undefined || !(Number(record(flow['onIncorrect'])?.['afterAttempts']) > 0) ? null : resolve(targetOf(flow['onIncorrect']), index);
  if (port === 'idle') return flow['onIdle'] === undefined ? null : resolve(targetOf(flow['onIdle']), index);
  return null;
}

// Clears every "media:" reference to a removed medium.
export function clearMediaReferences(d: Definition, id: string): void {
  const ref = `media:${id}`;
  const clean = (spec: unknown): void => {
    for (const item of Array.isArray(spec) ? spec : [spec]) {
      const r = record(item);
      if (r && r['src'] === ref) r['src'] = '';
    }
  };
  for (const step of stepsOf(d)) {
    const feedback = record(step['feedback']);
    if (feedback) for (const key of ['onComplete', 'onIncorrect', 'onIdle']) clean(feedback[key]);
  }
  clean(record(d['feedback'])?.['onComplete']);
  for (const node of nodesOf(d)) clean(node['feedback']);
  const profile = record(d['instructorProfile']);
  if (profile && profile['avatar'] === ref) profile['avatar'] = '';
}

// Drawn from the text fonts every desktop has; a picture-font speech bubble shows as an empty box
// where no colour emoji font is installed.
export const NODE_ICONS: Readonly<Record<string, string>> = { message: '✉', wait: '◷', condition: '◇' };

// A target as the overview and the pickers name it.
export function targetLabel(d: Definition, target: unknown): string {
  if (target === 'finish') return 'Završi';
  if (target === undefined || target === '' || target === 'next') return 'Sljedeći korak';
  const text = String(target);
  if (text.startsWith('node:')) {
    const node = nodesOf(d).find((n) => n['id'] === text.slice(5));
    return node ? `${NODE_ICONS[String(node['type'])] ?? ''} ${String(node['title'] ?? node['id'])}` : `? ${text}`;
  }
  const index = stepsOf(d).findIndex((s) => s['id'] === text);
  return index >= 0 ? `${index + 1}. ${String(stepsOf(d)[index]?.['title'] ?? text)}` : `? ${text}`;
}
