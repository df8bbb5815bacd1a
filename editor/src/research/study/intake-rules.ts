// The intake's local rules: the experience stratum, eligibility and the technical check.
import type { Rec } from '../grader/types';

const isRecord = (value: unknown): value is Rec => typeof value === 'object' && value !== null && !Array.isArray(value);
const list = (value: unknown): Rec[] => (Array.isArray(value) ? value.filter(isRecord) : []);
const num = (value: unknown, fallback: number) => (typeof value === 'number' && Number.isFinite(value) ? value : fallback);

export type Stratum = 'low' | 'moderate' | 'advanced';

export function screeningScore(screening: Rec, responses: Record<string, string>): number {
  let sum = 0;
  for (const item of list(screening['items'])) {
    const chosen = list(item['options']).find((o) => o['value'] === responses[String(item['id'])]);
    sum += num(chosen?.['score'], 0);
  }
  return sum;
}

export function stratumOf(screening: Rec, responses: Record<string, string>): Stratum {
  const t = isRecord(screening['thresholds']) ? screening['thresholds'] : {};
  const score = screeningScore(screening, responses);
  if (score <= num(t['lowMax'], 3)) return 'low';
  if (score <= num(t['moderateMax'], 7)) return 'moderate';
  return 'advanced';
}

export function eligibilityPassed(eligibility: Rec, responses: Record<string, string>): boolean {
  return list(eligibility['items']).every((item) => responses[String(item['id'])] === item['requiredValue']);
}

export interface TechnicalAnswer {
  viewportWidth: number;
  viewportHeight: number;
  localStorageAvailable: boolean;
  desktopConfirmed: boolean;
  audioConfirmed: boolean;
  onlineAtSubmit: boolean;
  userAgent: string;
}

export function technicalFailures(check: Rec, a: TechnicalAnswer): string[] {
  const out: string[] = [];
  if (a.viewportWidth < num(check['minViewportWidth'], 0)) out.push('viewport_width');
  if (a.viewportHeight < num(check['minViewportHeight'], 0)) out.push('viewport_height');
  if (check['requireLocalStorage'] === true && !a.localStorageAvailable) out.push('local_storage');
  if (check['requireDesktopConfirmation'] === true && !a.desktopConfirmed) out.push('desktop_confirmation');
  if (check['requireAudioConfirmation'] === true && !a.audioConfirmed) out.push('audio_confirmation');
  if (check['requireOnlineAtSubmit'] === true && !a.onlineAtSubmit) out.push('online');
  return out;
}

// Remaining practice time as mm:ss, seconds rounded up, never negative.
export function clockText(remainingMs: number): string {
  const total = Math.max(0, Math.ceil(remainingMs / 1000));
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${pad(Math.floor(total / 60))}:${pad(total % 60)}`;
}
