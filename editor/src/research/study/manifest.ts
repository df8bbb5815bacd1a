// Loading and checking the study manifest. In the main study the manifest and API addresses
// come from the package only: a page parameter cannot point a participant elsewhere.
import type { Rec } from '../grader/types';

export const DEFAULT_MANIFEST = '../research-orv/study-manifest.json';
export const MANIFEST_SCHEMA = 'tavro.calculate.orv.study';
const MAX_MANIFEST_BYTES = 32 * 1024 * 1024;

export class StudyError extends Error {
  override readonly name = 'StudyError';
  constructor(message: string, readonly status: number | null = null) {
    super(message);
  }
}

const isRecord = (value: unknown): value is Rec => typeof value === 'object' && value !== null && !Array.isArray(value);
const rec = (value: unknown): Rec => (isRecord(value) ? value : {});

export const isMainMode = (manifest: Rec) => manifest['mode'] === 'main';

export function checkManifest(m: Rec): void {
  if (m['schema'] !== MANIFEST_SCHEMA || typeof m['studyId'] !== 'string' || m['studyId'] === '' || typeof m['protocolVersion'] !== 'string' || m['protocolVersion'] === '') {
    throw new StudyError('Neispravan Orv study manifest.');
  }
  const conditions = rec(m['randomization'])['conditions'];
  if (!Array.isArray(conditions) || conditions.length !== 3 || conditions.some((c, i) => c !== ['C0', 'C1', 'C2'][i])) {
    throw new StudyError('Orv manifest mora sadržavati C0/C1/C2.');
  }
  const intake = rec(m['intake']);
  if (!['consent', 'eligibility', 'screening', 'technicalCheck', 'instruction'].every((k) => isRecord(intake[k]))) {
    throw new StudyError('Orv manifest nema potpun pre-randomizacijski protokol.');
  }
  const test = rec(m['finalTest']);
  if (!isRecord(test['initialWorkbook']) || !Array.isArray(test['criteria']) || test['criteria'].length === 0) {
    throw new StudyError('Orv manifest nema predložak ili blueprint završnog testa.');
  }
  if (!isMainMode(m)) return;
  const locked = [
    m['contentLock'], intake['locked'], rec(intake['consent'])['locked'], rec(intake['eligibility'])['locked'],
    rec(intake['screening'])['locked'], rec(intake['instruction'])['locked'], rec(m['sims14'])['locked'], test['contentLocked'],
  ];
  if (!locked.every((flag) => flag === true)) throw new StudyError('Glavna studija ne može se pokrenuti dok protokol, intake i SIMS-14 nisu zaključani.');
  const media = rec(rec(intake['instruction'])['media']);
  if (media['requireCompletePlayback'] === true && (typeof media['src'] !== 'string' || media['src'] === '')) {
    throw new StudyError('Glavna studija zahtijeva zaključan instructional video.');
  }
}

// Main-mode checks of the instructor messages against the activity definition's media.
export function checkMessagesForMain(m: Rec, definitionMedia: Rec[]): void {
  const byId = new Map(definitionMedia.map((item) => [String(item['id']), item]));
  const messages = Array.isArray(m['messages']) ? m['messages'] : [];
  [1, 2].forEach((n) => {
    const formats = rec(rec(messages[n - 1])['formats']);
    for (const condition of ['C0', 'C1', 'C2']) {
      const format = formats[condition];
      if (!isRecord(format)) throw new StudyError(`Nedostaje stimulus za poruku ${n} / ${condition}.`);
      if (format['technicalPlaceholder'] === true) throw new StudyError(`Glavna studija ne dopušta tehnički placeholder za poruku ${n} / ${condition}.`);
      const type = format['type'];
      if (type !== 'audio' && type !== 'video') continue;
      const src = typeof format['src'] === 'string' ? format['src'] : '';
      if (src === '') throw new StudyError(`Glavna studija zahtijeva medij za poruku ${n} / ${condition}.`);
      if (src.startsWith('media:')) {
        const medium = byId.get(src.slice(6));
        const size = typeof medium?.['src'] === 'string' ? dataBytes(medium['src']) : 0;
        if (!medium || size < 128) throw new StudyError(`Medij za poruku ${n} / ${condition} nije valjan za glavnu studiju.`);
      }
    }
  });
}

function dataBytes(url: string): number {
  const comma = url.indexOf(',');
  if (!url.startsWith('data:') || comma < 0) return url.length > 0 ? 128 : 0;
  const body = url.slice(comma + 1);
  return url.slice(0, comma).endsWith(';base64') ? Math.floor((body.replace(/=+$/, '').length * 3) / 4) : body.length;
}

async function fetchManifest(win: Window, url: URL): Promise<Rec> {
  const response = await win.fetch(url, { cache: 'no-store', credentials: 'same-origin', redirect: 'error' });
  if (!response.ok) throw new StudyError(`Ne mogu učitati Orv manifest (${response.status}).`);
  const text = await response.text();
  if (text.length > MAX_MANIFEST_BYTES) throw new StudyError('Neispravan Orv study manifest.');
  try {
    return rec(JSON.parse(text) as unknown);
  } catch {
    throw new StudyError('Neispravan Orv study manifest.');
  }
}

// Same-origin relative addresses only.
export function sameOriginUrl(raw: string, base: URL): URL | null {
  try {
    const url = new URL(raw, base);
    return url.origin === base.origin ? url : null;
  } catch {
    return null;
  }
}

export interface LoadedManifest {
  manifest: Rec;
  apiBase: string;
}

export async function loadManifest(win: Window, query: URLSearchParams): Promise<LoadedManifest> {
  const base = new URL(win.location.href);
  const packaged = sameOriginUrl(DEFAULT_MANIFEST, base) as URL;
  const asked = query.get('orvManifest');
  let manifest = await fetchManifest(win, packaged);
  let fromParameter = false;
  if (asked !== null && !isMainMode(manifest)) {
    const url = sameOriginUrl(asked, base);
    if (!url) throw new StudyError('Neispravan Orv study manifest.');
    if (url.href !== packaged.href) {
      manifest = await fetchManifest(win, url);
      fromParameter = true;
    }
  }
  checkManifest(manifest);
  // A manifest named by the page may not turn itself into the main study.
  if (fromParameter && isMainMode(manifest)) throw new StudyError('Neispravan Orv study manifest.');
  const server = rec(manifest['server']);
  const parameterApi = isMainMode(manifest) ? null : query.get('orvApi');
  const chosen = parameterApi ?? (typeof server['apiBase'] === 'string' && server['apiBase'] !== '' ? server['apiBase'] : '/api/orv');
  const api = sameOriginUrl(chosen, base);
  if (!api) throw new StudyError('Neispravan Orv study manifest.');
  return { manifest, apiBase: api.href.replace(/\/+$/, '') };
}
