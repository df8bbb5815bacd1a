// Version order for update checks. Numbers compare numerically; a pre-release ("1.0.0-beta")
// ranks below its release, and pre-release parts compare by semantic-versioning rules; build
// metadata ("+abc") takes no part in the order.
const collator = new Intl.Collator('en', { numeric: true, sensitivity: 'base' });
const NUMERIC = /^\d+$/;

function parts(version: unknown): { core: string[]; pre: string[] } {
  const text = String(version ?? '').trim().replace(/^v/i, '');
  const noBuild = text.split('+')[0] ?? '';
  const dash = noBuild.indexOf('-');
  const core = (dash < 0 ? noBuild : noBuild.slice(0, dash)).split('.').filter((p) => p !== '');
  const pre = dash < 0 ? [] : noBuild.slice(dash + 1).split(/[.-]/).filter((p) => p !== '');
  return { core, pre };
}

function comparePart(a: string, b: string): number {
  const an = NUMERIC.test(a);
  const bn = NUMERIC.test(b);
  if (an && bn) return Math.sign(Number(a) - Number(b));
  // Numeric identifiers rank below alphanumeric ones.
  if (an !== bn) return an ? -1 : 1;
  return Math.sign(collator.compare(a, b));
}

export function compareVersions(a: unknown, b: unknown): -1 | 0 | 1 {
  const left = parts(a);
  const right = parts(b);
  const length = Math.max(left.core.length, right.core.length);
  for (let i = 0; i < length; i += 1) {
    const order = comparePart(left.core[i] ?? '0', right.core[i] ?? '0');
    if (order !== 0) return order as -1 | 1;
  }
  if (left.pre.length === 0 || right.pre.length === 0) {
    if (left.pre.length === right.pre.length) return 0;
    return left.pre.length === 0 ? 1 : -1;
  }
  const preLength = Math.max(left.pre.length, right.pre.length);
  for (let i = 0; i < preLength; i += 1) {
    const l = left.pre[i];
    const r = right.pre[i];
    if (l === undefined) return -1;
    if (r === undefined) return 1;
    const order = comparePart(l, r);
    if (order !== 0) return order as -1 | 1;
  }
  return 0;
}

export interface UpdateManifest {
  channel?: string;
  runtime?: string;
  apps?: Record<string, unknown>;
  url?: string;
}

export function evaluateManifest(manifest: unknown, current: { appId: string; product: string; version: string }) {
  const m = (typeof manifest === 'object' && manifest !== null ? manifest : {}) as UpdateManifest;
  const apps = typeof m.apps === 'object' && m.apps !== null ? m.apps : {};
  const available = apps[current.appId] ?? apps[current.product];
  const availableVersion = typeof available === 'string' && available.trim() !== '' ? available.trim() : null;
  return {
    channel: typeof m.channel === 'string' && m.channel ? m.channel : 'stable',
    runtime: typeof m.runtime === 'string' ? m.runtime : '',
    currentVersion: current.version,
    availableVersion,
    updateAvailable: availableVersion !== null && compareVersions(availableVersion, current.version) > 0,
    url: typeof m.url === 'string' ? m.url : '',
  };
}
