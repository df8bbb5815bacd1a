// The part of the runtime's study state the server keeps, so a returning participant resumes
// where the server saw them last. Only these fields are taken, each as a short text, number or
// list of short texts.
const FIELDS = [
  'phase',
  'phaseStartedAt',
  'practiceActivityIndex',
  'practiceStartedAt',
  'practiceDeadline',
  'startedActivityIds',
  'submittedActivityIds',
  'completedActivityIds',
  'simsSubmittedAt',
  'finalTestStartedAt',
  'finalTestSubmittedAt',
  'postCheckSubmittedAt',
  'completedAt',
];
const LIST_FIELDS = ['startedActivityIds', 'submittedActivityIds', 'completedActivityIds'];
const MAX_TEXT = 96;
const MAX_LIST = 500;

export function pickClientState(state) {
  const src = state && typeof state === 'object' && !Array.isArray(state) ? state : {};
  const out = {};
  for (const key of FIELDS) {
    if (!(key in src)) continue;
    const v = src[key];
    if (key === 'practiceActivityIndex') {
      if (typeof v === 'number' && Number.isFinite(v)) out[key] = v;
    } else if (LIST_FIELDS.includes(key)) {
      if (Array.isArray(v)) {
        out[key] = v
          .filter((x) => typeof x === 'string' || typeof x === 'number')
          .slice(0, MAX_LIST)
          .map((x) => String(x).slice(0, MAX_TEXT));
      }
    } else if (typeof v === 'string') {
      out[key] = v.slice(0, MAX_TEXT);
    } else if (v === null) {
      out[key] = null;
    }
  }
  return out;
}
