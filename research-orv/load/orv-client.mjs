// A participant's side of the study API, as the study runtime speaks it: the identity in every
// body and the session token from the first intake answer in every later call.
export const FIXTURE_VERSION = 'technical-placeholder-0.2';

export class OrvClient {
  // `base` is one server address, or several (instances behind one address); each request then
  // goes to one of them at random, as an unsticky balancer would send it.
  constructor(base, { studyId, protocolVersion, participantId, sessionId }) {
    this.bases = (Array.isArray(base) ? base : [base]).map((b) => b.replace(/\/$/, ''));
    this.identity = { studyId, protocolVersion, participantId, sessionId };
    this.token = '';
  }

  async post(path, fields = {}, { token = this.token, raw } = {}) {
    const headers = { 'content-type': 'application/json' };
    if (token) headers['x-tavro-orv-session-token'] = token;
    const base = this.bases[Math.floor(Math.random() * this.bases.length)];
    const res = await fetch(`${base}/api/orv${path}`, {
      method: 'POST',
      headers,
      body: raw ?? JSON.stringify({ ...this.identity, ...fields }),
    });
    const body = await res.json();
    if (body.sessionToken) this.token = body.sessionToken;
    return { status: res.status, body };
  }

  async ok(path, fields) {
    const r = await this.post(path, fields);
    if (r.status !== 200) throw new Error(`${path} answered ${r.status} ${JSON.stringify(r.body)}`);
    return r.body;
  }

  // Walks the whole intake with answers that land in the given stratum.
  async completeIntake({ stratum = 'low', version = FIXTURE_VERSION } = {}) {
    await this.ok('/intake/status');
    await this.ok('/intake/consent', {
      consentVersion: version,
      responses: { information_read: true, voluntary: true, data_processing: true },
    });
    await this.ok('/intake/eligibility', {
      eligibilityVersion: version,
      responses: {
        adult18: 'yes',
        croatia_residence: 'yes',
        croatian_language: 'yes',
        desktop_laptop: 'yes',
        knows_instructor: 'no',
      },
    });
    const level = { low: 'with_help', moderate: 'basic', advanced: 'advanced' }[stratum];
    await this.ok('/intake/screening', {
      screeningVersion: version,
      responses: { formulas: level, functions: level, relative_refs: 'never', absolute_refs: 'never' },
    });
    await this.ok('/intake/technical', {
      viewportWidth: 1440,
      viewportHeight: 900,
      localStorageAvailable: true,
      desktopConfirmed: true,
      audioConfirmed: true,
      onlineAtSubmit: true,
      userAgent: 'orv-client',
    });
    return this.ok('/intake/instruction', {
      instructionVersion: version,
      playbackCompleted: false,
      technicalAcknowledged: true,
    });
  }
}
