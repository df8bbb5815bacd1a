// What the current file's evidence says, as DOM built from text nodes only: every value here
// comes from a file someone else may have written.
import { t, textLanguage, tf } from '../ui/texts';

type Rec = Record<string, unknown>;
const SAVE_TYPES = new Set(['create-and-save', 'save', 'save-as']);
const PASTE = 'foreign-document-paste';
const RECENT = 25;
const LOCALES: Readonly<Record<string, string>> = { en: 'en-GB', hr: 'hr-HR', sl: 'sl-SI' };
const EVENT_KEYS: Readonly<Record<string, string>> = {
  'create-and-save': 'created',
  save: 'saved',
  'save-as': 'savedAs',
  'content-modified': 'modified',
  'student-owner-locked': 'locked',
};
export type EvidenceBadge = 'verified' | 'unsigned' | 'modified' | 'unavailable';

const rec = (value: unknown): Rec => (typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Rec) : {});
const str = (value: unknown): string => (typeof value === 'string' ? value : '');
const say = (key: string): string => t(`evidence.${key}`);

export function formatTime(value: unknown): string {
  const text = str(value);
  const date = text ? new Date(text) : null;
  if (!date || Number.isNaN(date.getTime())) return '—';
  return new Intl.DateTimeFormat(LOCALES[textLanguage()] ?? 'en-GB', { dateStyle: 'medium', timeStyle: 'short' }).format(date);
}

export function eventText(event: unknown): string {
  const e = rec(event);
  const type = str(e['type']);
  if (type === PASTE) return tf('evidence.pasted', { name: str(rec(e['details'])['sourceAuthor']) || say('unknownAuthor') });
  const key = EVENT_KEYS[type];
  if (key) return say(key);
  return str(e['label']) || type || '—';
}

function events(record: Rec): Rec[] {
  const list = record['events'];
  return Array.isArray(list) ? list.map(rec) : [];
}

function lastSave(record: Rec, manifest: Rec): unknown {
  const saves = events(record).filter((e) => SAVE_TYPES.has(str(e['type'])));
  return saves.length > 0 ? saves[saves.length - 1]!['time'] : manifest['updatedAt'];
}

function el<K extends keyof HTMLElementTagNameMap>(doc: Document, tag: K, className: string, text?: string): HTMLElementTagNameMap[K] {
  const node = doc.createElement(tag);
  node.className = className;
  if (text !== undefined) node.textContent = text;
  return node;
}

function badge(doc: Document, status: EvidenceBadge): HTMLElement {
  const keys: Record<EvidenceBadge, string> = { verified: 'verified', unsigned: 'unsigned', modified: 'invalid', unavailable: 'unavailable' };
  const node = el(doc, 'p', 'tavro-evidence-badge', say(keys[status]));
  node.dataset['status'] = status;
  return node;
}

function facts(doc: Document, rows: [string, string][]): HTMLElement {
  const list = el(doc, 'dl', 'tavro-evidence-facts');
  for (const [label, value] of rows) list.append(el(doc, 'dt', '', label), el(doc, 'dd', '', value));
  return list;
}

export function badgeOf(evidence: unknown): EvidenceBadge {
  const e = rec(evidence);
  if (e['available'] !== true) {
    const reason = str(e['reason']);
    return reason === 'invalid' ? 'modified' : reason === 'unsaved' ? 'unsigned' : 'unavailable';
  }
  const status = str(rec(e['verification'])['status']);
  return status === 'verified' || status === 'unsigned' || status === 'modified' ? status : 'unavailable';
}

export function renderEvidence(doc: Document, evidence: unknown): DocumentFragment {
  const out = doc.createDocumentFragment();
  const e = rec(evidence);
  const status = badgeOf(evidence);
  out.append(badge(doc, status));
  if (e['available'] !== true) {
    const reason = str(e['reason']);
    if (reason === 'unsaved') out.append(el(doc, 'p', 'tavro-evidence-text', say('unsaved')));
    else if (reason === 'invalid') out.append(el(doc, 'p', 'tavro-evidence-text', say('invalidNote')));
    else out.append(el(doc, 'p', 'tavro-evidence-text', say('error')));
    return out;
  }
  const record = rec(e['authorship']);
  const manifest = rec(e['manifest']);
  const owner = rec(record['studentOwner']);
  const all = events(record);
  if (status === 'unsigned') out.append(el(doc, 'p', 'tavro-evidence-text', say('unsignedNote')));
  if (status === 'modified') out.append(el(doc, 'p', 'tavro-evidence-text', say('invalidNote')));
  if (status === 'verified') {
    const rows: [string, string][] = [
      [say('student'), str(owner['fullName']) || say('noStudent')],
      [say('lastSaved'), formatTime(lastSave(record, manifest))],
    ];
    const pastes = all.filter((x) => str(x['type']) === PASTE).length;
    if (pastes > 0) rows.push([say('transfers'), String(pastes)]);
    out.append(facts(doc, rows));
  }
  if (e['dirty'] === true) {
    const warn = el(doc, 'p', 'tavro-evidence-dirty', say('dirty'));
    warn.setAttribute('role', 'note');
    out.append(warn);
  }
  if (status !== 'verified') return out;
  out.append(el(doc, 'p', 'tavro-modal-note', say('meaning')));
  const details = el(doc, 'details', 'tavro-evidence-details');
  details.append(el(doc, 'summary', '', say('details')));
  const rows: [string, string][] = [];
  if (str(owner['lockedAt'])) rows.push([say('signedAt'), formatTime(owner['lockedAt'])]);
  rows.push([say('fingerprint'), str(rec(e['verification'])['signerId']) || '—']);
  rows.push([say('projectId'), str(manifest['projectId']) || '—']);
  details.append(facts(doc, rows), el(doc, 'h3', 'tavro-evidence-recent', say('recent')));
  const recent = all.slice(-RECENT).reverse();
  const list = el(doc, 'ol', 'tavro-evidence-events');
  for (const event of recent) {
    const item = el(doc, 'li', '');
    item.append(el(doc, 'time', '', formatTime(event['time'])), doc.createTextNode(' '), el(doc, 'span', '', eventText(event)));
    list.append(item);
  }
  details.append(list);
  if (all.length > recent.length) {
    details.append(el(doc, 'p', 'tavro-evidence-more', tf('evidence.more', { shown: recent.length, total: all.length })));
  }
  out.append(details);
  return out;
}
