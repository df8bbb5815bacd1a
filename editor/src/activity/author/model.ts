// The author's working copy of an activity definition: the new definition, normalisation of
// drafts and imports, identifiers, media kinds, presets and the default designer layout.
// Texts written into definitions are Croatian, as participants read them.
import { instructorProfileOf, participantUIOf, type Definition } from '../validation/definition';

export type Rec = Record<string, unknown>;

export const AUTHOR_VERSION = '0.11.0-WIP';
export const NEW_ACTIVITY_ID = 'new-calculate-activity';

export const DEFAULT_SETTINGS: Readonly<Rec> = Object.freeze({
  strictOrder: true,
  progression: 'validated',
  persistLocal: true,
  logSelections: true,
  selectionPollMs: 350,
  feedbackEnabled: true,
  visibleValidation: true,
  showProgress: true,
  showManualCheck: true,
  showExportButtons: true,
  includeWorkbookInExport: false,
  maxEvents: 5000,
  revealValidationCompletion: true,
});

export const SWITCHES = [
  'strictOrder',
  'persistLocal',
  'logSelections',
  'feedbackEnabled',
  'visibleValidation',
  'showProgress',
  'showManualCheck',
  'showExportButtons',
  'revealValidationCompletion',
] as const;

export const record = (value: unknown): Rec | null => (value && typeof value === 'object' && !Array.isArray(value) ? (value as Rec) : null);
const text = (value: unknown): string => (typeof value === 'string' ? value : '');
const filled = (value: unknown, fallback: string): string => (typeof value === 'string' && value.trim() !== '' ? value : fallback);

export function authorSafeId(raw: unknown, empty = 'activity'): string {
  const cleaned = String(raw ?? '')
    .trim()
    .toLowerCase()
    .replace(/[^a-z0-9._-]+/g, '-')
    .replace(/^-+|-+$/g, '')
    .slice(0, 96)
    .replace(/-+$/, '');
  return cleaned || empty;
}

// Appends "-2", "-3", … until the id is free.
export function uniqueId(base: string, taken: ReadonlySet<string>): string {
  if (!taken.has(base)) return base;
  for (let n = 2; ; n++) if (!taken.has(`${base}-${n}`)) return `${base}-${n}`;
}

const AUDIO_EXT = /\.(mp3|wav|ogg|m4a|aac|flac)$/i;
const VIDEO_EXT = /\.(mp4|webm|mov|m4v|ogv)$/i;
const IMAGE_EXT = /\.(png|jpe?g|webp|gif|svg)$/i;

export type MediaKind = 'audio' | 'video' | 'image' | 'file';

export function mediaKind(mime: unknown, name: unknown): MediaKind {
  const m = text(mime).toLowerCase();
  const n = text(name).toLowerCase();
  if (m.includes('audio') || n.includes('audio') || AUDIO_EXT.test(n)) return 'audio';
  if (m.includes('video') || n.includes('video') || VIDEO_EXT.test(n)) return 'video';
  if (m.includes('image') || n.includes('image') || IMAGE_EXT.test(n)) return 'image';
  return 'file';
}

// An added file's id: its name without extension, made safe and short, with a random tail.
export function mediaIdForFile(name: string, uuid: string, taken: ReadonlySet<string>): string {
  const base = authorSafeId(name.replace(/\.[^.]*$/, ''), 'media').slice(0, 72).replace(/-+$/, '') || 'media';
  const tail = uuid.toLowerCase().replace(/[^a-z0-9]/g, '').slice(0, 8);
  const id = `${base}-${tail}`;
  if (!taken.has(id)) return id;
  for (let n = 2; ; n++) if (!taken.has(`${id}-${n}`)) return `${id}-${n}`;
}

export function formatSize(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1048576) return `${(bytes / 1024).toFixed(1)} KB`;
  return `${(bytes / 1048576).toFixed(1)} MB`;
}

export function newDefinition(): Definition {
  return {
    schema: 'tavro.calculate.activity',
    schemaVersion: 1,
    activityId: NEW_ACTIVITY_ID,
    version: '0.1',
    title: 'Nova Calculate aktivnost',
    completeTitle: 'Aktivnost je dovršena',
    completeText: 'Svi koraci su završeni.',
    media: [],
    flowStart: 'next',
    flowNodes: [],
    flowLayout: {},
    instructorProfile: instructorProfileOf({}),
    participantUI: participantUIOf({}),
    settings: { ...DEFAULT_SETTINGS },
    steps: [],
  };
}

const NODE_TITLES: Readonly<Record<string, string>> = { message: 'Poruka', wait: 'Čekanje', condition: 'Uvjet' };

// Loading a draft, importing a file and setConfig all pass through here: whatever comes in, a
// definition the panel can edit comes out.
export function normalizeDefinition(raw: unknown): Definition {
  const source = record(raw) ? (structuredClone(raw) as Rec) : {};
  const fresh = newDefinition();
  const out: Definition = { ...source };
  out['schema'] = 'tavro.calculate.activity';
  out['schemaVersion'] = 1;
  out['activityId'] = authorSafeId(source['activityId'], NEW_ACTIVITY_ID);
  for (const key of ['version', 'title', 'completeTitle', 'completeText']) out[key] = filled(source[key], String(fresh[key]));
  out['settings'] = { ...DEFAULT_SETTINGS, ...(record(source['settings']) ?? {}) };

  const mediaIds = new Set<string>();
  out['media'] = (Array.isArray(source['media']) ? source['media'] : []).map(record).filter((m): m is Rec => m !== null).map((m, i) => {
    let id = authorSafeId(m['id'], `media-${i + 1}`);
    if (typeof m['id'] !== 'string' || m['id'].trim() === '') id = `media-${i + 1}`;
    while (mediaIds.has(id)) id = `${id}-${i + 1}`;
    mediaIds.add(id);
    const name = filled(m['name'], id);
    const mime = filled(m['mime'], 'application/octet-stream');
    const size = typeof m['size'] === 'number' && Number.isFinite(m['size']) ? Math.max(0, m['size']) : 0;
    return { ...m, id, name, mime, size, kind: mediaKind(mime, name) };
  });

  const ui = participantUIOf(source['participantUI']);
  out['instructorProfile'] = instructorProfileOf(source['instructorProfile']);
  out['participantUI'] = { ...ui, hideStepContent: ui.mode === 'instructorMessages' || ui.hideStepContent };

  const stepIds = new Set<string>();
  out['steps'] = (Array.isArray(source['steps']) ? source['steps'] : []).map((item, i) => {
    const step = { ...(record(item) ?? {}) };
    const n = i + 1;
    let id = typeof step['id'] === 'string' && step['id'].trim() !== '' ? authorSafeId(step['id']) : `step-${n}`;
    while (stepIds.has(id)) id = `${id}-${n}`;
    stepIds.add(id);
    step['id'] = id;
    step['title'] = filled(step['title'], `Korak ${n}`);
    step['instruction'] = text(step['instruction']);
    if (!record(step['condition'])) step['condition'] = { type: 'selection', sheet: '', cell: 'A1' };
    return step;
  });

  const nodeIds = new Set<string>();
  out['flowNodes'] = (Array.isArray(source['flowNodes']) ? source['flowNodes'] : []).map((item, i) => {
    const node = { ...(record(item) ?? {}) };
    const n = i + 1;
    let id = typeof node['id'] === 'string' && node['id'].trim() !== '' ? authorSafeId(node['id']) : `flow-${n}`;
    while (nodeIds.has(id) || stepIds.has(id)) id = `${id}-${n}`;
    nodeIds.add(id);
    node['id'] = id;
    const type = node['type'] === 'wait' || node['type'] === 'condition' ? node['type'] : 'message';
    node['type'] = type;
    node['title'] = filled(node['title'], NODE_TITLES[type] ?? 'Poruka');
    if (type === 'message' && node['feedback'] === undefined) node['feedback'] = { type: 'text', message: '' };
    if (type === 'wait' && !(typeof node['delayMs'] === 'number' && node['delayMs'] !== 0)) node['delayMs'] = 1000;
    if (type === 'condition' && typeof node['conditionRef'] !== 'string') {
      const first = (out['steps'] as Rec[])[0];
      node['conditionRef'] = first ? String(first['id']) : '';
    }
    return node;
  });
  out['flowStart'] = typeof source['flowStart'] === 'string' && source['flowStart'] !== '' ? source['flowStart'] : 'next';
  out['flowLayout'] = layoutOf(source['flowLayout']);
  return out;
}

export const CANVAS = Object.freeze({ width: 1600, height: 1200 });

function layoutOf(raw: unknown): Record<string, { x: number; y: number }> {
  const out: Record<string, { x: number; y: number }> = {};
  for (const [key, value] of Object.entries(record(raw) ?? {})) {
    const p = record(value);
    if (p && typeof p['x'] === 'number' && typeof p['y'] === 'number' && Number.isFinite(p['x']) && Number.isFinite(p['y'])) {
      // Kept on the designer's canvas, where a box can still be reached and dragged.
      out[key] = { x: Math.min(CANVAS.width - 190, Math.max(0, p['x'])), y: Math.min(CANVAS.height - 60, Math.max(0, p['y'])) };
    }
  }
  return out;
}

// Fills in the positions the designer needs and does not have yet.
export function fillLayout(definition: Definition): Record<string, { x: number; y: number }> {
  const layout = layoutOf(definition['flowLayout']);
  layout['start'] ??= { x: 30, y: 70 };
  layout['finish'] ??= { x: 1020, y: 90 };
  (definition['steps'] as Rec[]).forEach((step, i) => {
    layout[`step:${String(step['id'])}`] ??= { x: 220 + (i % 3) * 270, y: 60 + Math.floor(i / 3) * 180 };
  });
  (definition['flowNodes'] as Rec[]).forEach((node, i) => {
    layout[`aux:${String(node['id'])}`] ??= { x: 220 + ((i + 1) % 3) * 270, y: 380 + Math.floor(i / 3) * 170 };
  });
  definition['flowLayout'] = layout;
  return layout;
}

export function autoLayout(definition: Definition): void {
  const layout: Record<string, { x: number; y: number }> = { start: { x: 30, y: 80 }, finish: { x: 1050, y: 80 } };
  (definition['steps'] as Rec[]).forEach((step, i) => {
    layout[`step:${String(step['id'])}`] = { x: 220 + (i % 3) * 280, y: 60 + Math.floor(i / 3) * 190 };
  });
  (definition['flowNodes'] as Rec[]).forEach((node, i) => {
    layout[`aux:${String(node['id'])}`] = { x: 360 + (i % 3) * 280, y: 430 + Math.floor(i / 3) * 180 };
  });
  definition['flowLayout'] = layout;
}

export type PresetId = 'tutor' | 'research' | 'dissertation';

export const PRESETS: Readonly<Record<PresetId, { button: string; summary: string; settings: Rec; ui: Rec }>> = {
  tutor: {
    button: 'Tutorski profil',
    summary: 'Primijenjen je tutorski profil.',
    settings: { strictOrder: true, progression: 'validated', feedbackEnabled: true, visibleValidation: true, showProgress: true, showManualCheck: true, showExportButtons: true, revealValidationCompletion: true, persistLocal: true, logSelections: true },
    ui: { mode: 'standard', hideStepContent: false, messageGate: 'none', messageGateTimeoutMs: 0, messageHistory: true, mediaExposureThresholdPercent: 0 },
  },
  research: {
    button: 'Istraživački · bez feedbacka',
    summary: 'Primijenjen je istraživački profil bez vidljive validacije i feedbacka.',
    settings: { strictOrder: false, progression: 'observe', feedbackEnabled: false, visibleValidation: false, showProgress: false, showManualCheck: false, showExportButtons: false, revealValidationCompletion: false, persistLocal: true, logSelections: true },
    ui: { mode: 'standard', hideStepContent: true, messageGate: 'none', messageGateTimeoutMs: 0, messageHistory: false, mediaExposureThresholdPercent: 0 },
  },
  dissertation: {
    button: 'Disertacija · poruke instruktora',
    summary: 'Primijenjen je disertacijski participant profil s porukama instruktora.',
    settings: { strictOrder: true, progression: 'validated', feedbackEnabled: true, visibleValidation: false, showProgress: false, showManualCheck: false, showExportButtons: false, revealValidationCompletion: false, persistLocal: true, logSelections: true },
    ui: { mode: 'instructorMessages', hideStepContent: true, messageGate: 'closed', messageGateTimeoutMs: 0, messageHistory: true, mediaExposureThresholdPercent: 0 },
  },
};

export function applyPreset(definition: Definition, preset: PresetId): void {
  const p = PRESETS[preset];
  definition['settings'] = { ...(record(definition['settings']) ?? {}), ...p.settings };
  definition['participantUI'] = { ...p.ui };
}

export function presetBadge(definition: Definition): string {
  const s = record(definition['settings']) ?? {};
  const ui = record(definition['participantUI']) ?? {};
  if (s['progression'] === 'observe' && ['feedbackEnabled', 'visibleValidation', 'showProgress', 'showManualCheck'].every((k) => s[k] === false)) return 'Istraživački · bez feedbacka';
  if (ui['mode'] === 'instructorMessages') return 'Disertacija · poruke instruktora';
  return 'Tutorski / prilagođeni';
}

// The draft leaves out the bytes the media store holds; a medium the store refused keeps its
// embedded bytes, so a draft never names media it cannot bring back.
export function draftCopy(definition: Definition, stored: ReadonlySet<string>): Definition {
  const copy = structuredClone(definition);
  copy['media'] = (copy['media'] as Rec[]).map((m) => {
    const rest = { ...m };
    if (stored.has(String(m['id']))) delete rest['dataUrl'];
    return rest;
  });
  return copy;
}
