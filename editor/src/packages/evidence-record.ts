// The creation-evidence record: events chained by hashes and sealed with an Ed25519 signature.
import { canonicalText, isRecord } from './canonical-json';
import { sha256 } from './sha256';

export const MAX_EVENTS = 4000;
export const LOCK_EVENT = 'student-owner-locked';

export interface EvidenceEvent {
  id: string;
  time: string;
  sessionId: string;
  type: string;
  label: string;
  details: Record<string, unknown>;
  previousHash: string;
  chainHash: string;
  [key: string]: unknown;
}

export interface EvidenceSeal {
  algorithm: string;
  signature: string;
  publicKey: string;
  signerId: string;
  sealedAt: string;
  format: number;
}

export interface EvidenceRecord {
  version: number;
  createdAt: string;
  sessions: unknown[];
  events: EvidenceEvent[];
  checkpoints: unknown[];
  submission: unknown;
  integrity: EvidenceSeal | null;
  studentOwner?: Record<string, unknown>;
  [key: string]: unknown;
}

export interface EventInput {
  id?: string;
  time?: string;
  sessionId?: string;
  type?: string;
  label?: string;
  details?: unknown;
}

// What sealing needs from an identity; the private key stays wherever the identity lives.
export interface SigningIdentity {
  readonly signerId: string;
  readonly publicSpki: string;
  sign(payload: string): Promise<string>;
}

export type SignatureCheck = (publicKeyPem: string, signatureBase64: string, payload: string) => Promise<boolean>;

export type VerifyStatus = 'unsigned' | 'verified' | 'modified';
export interface Verification {
  status: VerifyStatus;
  signerId?: string;
  // False when the record carries no signature at all: nothing can prove what it says, so every
  // place that shows the status says so in `notice` rather than letting it pass for verified.
  signed: boolean;
  notice?: string;
}

export const UNSIGNED_NOTICE =
  'This content carries no signature: nothing shows who made it or that it was not changed.';

const nowIso = (): string => new Date().toISOString();

function randomId(): string {
  return globalThis.crypto.randomUUID();
}

export function signerIdOf(publicKeyPem: string): string {
  return sha256(publicKeyPem).slice(0, 24);
}

export function createRecord(createdAt?: string): EvidenceRecord {
  return {
    version: 1,
    createdAt: createdAt ?? nowIso(),
    sessions: [],
    events: [],
    checkpoints: [],
    submission: null,
    integrity: null,
  };
}

function stripChain(event: Record<string, unknown>): Record<string, unknown> {
  const { previousHash: _p, chainHash: _c, ...rest } = event;
  return rest;
}

export function chainHash(previousHash: string, event: Record<string, unknown>): string {
  return sha256(`${previousHash}\n${canonicalText(stripChain(event))}`);
}

// Keeps the newest events, but never the lock event that binds the student to the file: losing it
// would make the owner's own package fail inspection.
function trim(events: EvidenceEvent[]): EvidenceEvent[] {
  if (events.length <= MAX_EVENTS) return events;
  const locks = events.filter((e) => e.type === LOCK_EVENT);
  const keptLocks = new Set(locks.slice(0, MAX_EVENTS));
  const room = MAX_EVENTS - keptLocks.size;
  const others = events.filter((e) => !keptLocks.has(e));
  const keptOthers = new Set(room > 0 ? others.slice(-room) : []);
  return events.filter((e) => keptLocks.has(e) || keptOthers.has(e));
}

function deepCopy<T>(value: T): T {
  return JSON.parse(JSON.stringify(value)) as T;
}

export function appendEvent(record: EvidenceRecord | null | undefined, input: EventInput = {}): EvidenceRecord {
  const copy = isRecord(record) ? deepCopy(record) : createRecord();
  const events = Array.isArray(copy.events) ? copy.events : [];
  const type = typeof input.type === 'string' && input.type !== '' ? input.type : 'edit';
  const event: EvidenceEvent = {
    id: typeof input.id === 'string' && input.id !== '' ? input.id : randomId(),
    time: typeof input.time === 'string' && input.time !== '' ? input.time : nowIso(),
    sessionId: typeof input.sessionId === 'string' ? input.sessionId : '',
    type,
    label: typeof input.label === 'string' && input.label !== '' ? input.label : type || 'Edit',
    details: isRecord(input.details) ? deepCopy(input.details) : {},
    previousHash: '',
    chainHash: '',
  };
  events.push(event);
  copy.events = trim(events);
  copy.integrity = null;
  return copy;
}

function rebuildChain(record: EvidenceRecord): void {
  let previous = '';
  for (const event of record.events) {
    event.previousHash = previous;
    event.chainHash = chainHash(previous, event);
    previous = event.chainHash;
  }
}

export async function seal(record: EvidenceRecord, identity: SigningIdentity): Promise<EvidenceRecord> {
  const copy = deepCopy(record);
  delete (copy as Partial<EvidenceRecord>).integrity;
  if (!Array.isArray(copy.events)) copy.events = [];
  rebuildChain(copy);
  const signature = await identity.sign(canonicalText(copy));
  copy.integrity = {
    algorithm: 'ed25519',
    signature,
    publicKey: identity.publicSpki,
    signerId: identity.signerId,
    sealedAt: nowIso(),
    format: 2,
  };
  return copy;
}

function chainHolds(events: unknown): boolean {
  if (!Array.isArray(events)) return false;
  let running = '';
  for (const event of events) {
    if (!isRecord(event)) return false;
    if (event['previousHash'] !== running) return false;
    if (event['chainHash'] !== chainHash(running, event)) return false;
    running = event['chainHash'] as string;
  }
  return true;
}

function hasLockEventType(record: Record<string, unknown>): boolean {
  const events = record['events'];
  return Array.isArray(events) && events.some((e) => isRecord(e) && e['type'] === LOCK_EVENT);
}

export async function verify(record: unknown, check: SignatureCheck): Promise<Verification> {
  if (!isRecord(record)) return { status: 'modified', signerId: '', signed: false };
  const seal = isRecord(record['integrity']) ? record['integrity'] : {};
  const signerId = typeof seal['signerId'] === 'string' ? seal['signerId'] : '';
  const signature = seal['signature'];
  const publicKey = seal['publicKey'];
  const signed = typeof signature === 'string' && signature !== '' && typeof publicKey === 'string' && publicKey !== '';
  try {
    if (!signed) {
      // A locked owner without a seal (or without the owner) means the record was stripped.
      if (hasLockEventType(record)) return { status: 'modified', signerId, signed };
      return { status: 'unsigned', signed, notice: UNSIGNED_NOTICE };
    }
    if (hasLockEventType(record) && !isRecord(record['studentOwner'])) return { status: 'modified', signerId, signed };
    if (seal['algorithm'] !== 'ed25519') return { status: 'modified', signerId, signed };
    if (!chainHolds(record['events'])) return { status: 'modified', signerId, signed };
    const valid = await check(publicKey, signature, canonicalText(record));
    return { status: valid ? 'verified' : 'modified', signerId, signed };
  } catch {
    return { status: 'modified', signerId, signed };
  }
}
