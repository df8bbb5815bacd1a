// The student-owner binding rules that the package build and inspection rely on.
import { isRecord } from './canonical-json';
import { LOCK_EVENT } from './evidence-record';

export interface StudentOwner {
  version: 1;
  firstName: string;
  lastName: string;
  fullName: string;
  projectId: string;
  signerId: string;
  lockedAt: string;
}

const NAME = /^\p{L}[\p{L}\p{M} .'\u2019-]*$/u;

export function cleanName(value: unknown): string {
  return typeof value === 'string' ? value.normalize('NFC').trim().replace(/\s+/gu, ' ') : '';
}

// Given names of one letter exist (and are what some students are registered under), so only
// the family name needs two.
const MIN_FIRST = 1;
const MIN_LAST = 2;
export const INVALID_NAMES = 'Enter a valid first name (1–80 characters) and family name (2–80 characters).';

function validName(name: string, min: number): boolean {
  const length = [...name].length;
  return length >= min && length <= 80 && NAME.test(name);
}

export function names(input: unknown): { firstName: string; lastName: string } {
  if (!isRecord(input)) throw new Error('First name and family name are required.');
  const firstName = cleanName(input['firstName']);
  const lastName = cleanName(input['lastName']);
  if (!validName(firstName, MIN_FIRST) || !validName(lastName, MIN_LAST)) throw new Error(INVALID_NAMES);
  return { firstName, lastName };
}

export function create(input: unknown, projectId: string, signerId: string, lockedAt: string): StudentOwner {
  const cleaned = names(input);
  if (!projectId || !signerId) throw new Error('A project ID and signing identity are required.');
  return {
    version: 1,
    ...cleaned,
    fullName: `${cleaned.firstName} ${cleaned.lastName}`,
    projectId,
    signerId,
    lockedAt,
  };
}

export function sameNames(owner: unknown, candidate: unknown): boolean {
  if (!isRecord(owner)) return false;
  try {
    const wanted = names(candidate);
    return owner['firstName'] === wanted.firstName && owner['lastName'] === wanted.lastName;
  } catch {
    return false;
  }
}

export function checkBinding(owner: unknown, projectId: string, signerId: string): boolean {
  if (!isRecord(owner) || owner['version'] !== 1) return false;
  const { firstName, lastName } = owner;
  if (typeof firstName !== 'string' || typeof lastName !== 'string') return false;
  if (cleanName(firstName) !== firstName || cleanName(lastName) !== lastName) return false;
  if (!validName(firstName, MIN_FIRST) || !validName(lastName, MIN_LAST)) return false;
  return (
    owner['fullName'] === `${firstName} ${lastName}` &&
    owner['projectId'] === projectId &&
    owner['signerId'] === signerId &&
    typeof owner['lockedAt'] === 'string' &&
    owner['lockedAt'] !== ''
  );
}

export function hasLockEvent(record: unknown): boolean {
  if (!isRecord(record) || !isRecord(record['studentOwner']) || !Array.isArray(record['events'])) return false;
  const owner = record['studentOwner'];
  return record['events'].some((event: unknown) => {
    if (!isRecord(event) || event['type'] !== LOCK_EVENT || !isRecord(event['details'])) return false;
    const d = event['details'];
    return (
      d['firstName'] === owner['firstName'] &&
      d['lastName'] === owner['lastName'] &&
      d['projectId'] === owner['projectId'] &&
      d['signerId'] === owner['signerId']
    );
  });
}
