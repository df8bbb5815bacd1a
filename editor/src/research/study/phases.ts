// The study's phases in protocol order, with their panel labels.
export const PHASES = [
  ['ENTRY', 'Priprema'],
  ['CONSENT', 'Informirani pristanak'],
  ['ELIGIBILITY', 'Kriteriji uključivanja'],
  ['SCREENING', 'Prethodno iskustvo'],
  ['TECH_CHECK', 'Tehnička provjera'],
  ['INSTRUCTION', 'Zajednička instrukcija'],
  ['RANDOMIZING', 'Priprema praktičnog rada'],
  ['EXCLUDED', 'Završetak provjere'],
  ['MESSAGE_1', 'Poruka instruktora'],
  ['PRACTICE_A', 'Praktični rad'],
  ['SIMS', 'Upitnik'],
  ['PRACTICE_B', 'Praktični rad'],
  ['MESSAGE_2', 'Poruka instruktora'],
  ['PRACTICE_C', 'Praktični rad'],
  ['FINAL_TEST', 'Završni praktični test'],
  ['POST_CHECK', 'Završna provjera'],
  ['DEBRIEF', 'Završetak'],
  ['COMPLETE', 'Dovršeno'],
] as const;

export type Phase = (typeof PHASES)[number][0];

const ORDER = new Map<string, number>(PHASES.map(([p], i) => [p, i]));
const LABELS = new Map<string, string>(PHASES);
const BEFORE_ASSIGNMENT = new Set<string>(['ENTRY', 'CONSENT', 'ELIGIBILITY', 'SCREENING', 'TECH_CHECK', 'INSTRUCTION', 'RANDOMIZING', 'EXCLUDED']);

export const isPhase = (value: unknown): value is Phase => typeof value === 'string' && ORDER.has(value);
export const phaseLabel = (phase: string): string => LABELS.get(phase) ?? '';
export const beforeAssignment = (phase: string): boolean => BEFORE_ASSIGNMENT.has(phase);
export const PRACTICE_PHASES = new Set<string>(['PRACTICE_A', 'PRACTICE_B', 'PRACTICE_C']);
export const MESSAGE_PHASES = new Set<string>(['MESSAGE_1', 'MESSAGE_2']);
export const TIMED_PHASES = new Set<string>(['PRACTICE_A', 'PRACTICE_B', 'MESSAGE_2', 'PRACTICE_C']);

// Position after assignment along the protocol; SIMS sits between the B activities, so the
// order of the table is not the order of progress. A resume never moves the study backwards.
export function progressRank(phase: string, activityIndex: number): number {
  const base = ORDER.get(phase) ?? 0;
  if (beforeAssignment(phase)) return base;
  if (phase === 'FINAL_TEST' || phase === 'POST_CHECK' || phase === 'DEBRIEF' || phase === 'COMPLETE') return 1000 + base;
  // Message and practice phases progress with the activity index.
  return 100 + activityIndex * 10 + (phase === 'MESSAGE_1' ? 0 : phase === 'SIMS' ? 1 : phase === 'MESSAGE_2' ? 2 : 5);
}
