// The conversation with the study server. Every call carries the participant's identity and the
// session token the server issued, which is what proves the identity.
import type { Rec } from '../grader/types';
import { StudyError } from './manifest';

export const TOKEN_HEADER = 'x-tavro-orv-session-token';

export interface Identity {
  studyId: string;
  protocolVersion: string;
  participantId: string;
  sessionId: string;
}

export interface ApiOptions {
  fetch: typeof fetch;
  base: string;
  identity: () => Identity;
  token: () => string;
  // A new token from the server (the answer that created the participant's record).
  onToken: (token: string) => void;
  // The server's clock, so deadlines follow it rather than the participant's computer.
  onServerNow: (iso: string) => void;
}

const isRecord = (value: unknown): value is Rec => typeof value === 'object' && value !== null && !Array.isArray(value);

export class StudyApi {
  constructor(private readonly o: ApiOptions) {}

  get(path: string): Promise<Rec> {
    return this.#send('GET', path, null);
  }

  post(path: string, fields: Rec = {}): Promise<Rec> {
    return this.#send('POST', path, { ...this.o.identity(), ...fields });
  }

  async #send(method: 'GET' | 'POST', path: string, body: Rec | null): Promise<Rec> {
    const headers: Record<string, string> = { accept: 'application/json' };
    if (body !== null) headers['content-type'] = 'application/json';
    const token = this.o.token();
    if (token !== '') headers[TOKEN_HEADER] = token;
    let response: Response;
    try {
      response = await this.o.fetch(`${this.o.base}${path}`, {
        method,
        headers,
        body: body === null ? null : JSON.stringify(body),
        cache: 'no-store',
        credentials: 'same-origin',
        redirect: 'error',
      });
    } catch (error) {
      throw new StudyError(error instanceof Error && error.message ? `Mrežna pogreška: ${error.message}` : 'Mrežna pogreška.', null);
    }
    let answer: Rec = {};
    try {
      const parsed = (await response.json()) as unknown;
      if (isRecord(parsed)) answer = parsed;
    } catch {
      // A body that is not JSON leaves only the status to report.
    }
    if (typeof answer['serverNow'] === 'string') this.o.onServerNow(answer['serverNow']);
    if (typeof answer['sessionToken'] === 'string' && answer['sessionToken'] !== '') this.o.onToken(answer['sessionToken']);
    if (!response.ok) {
      throw new StudyError(typeof answer['error'] === 'string' && answer['error'] !== '' ? answer['error'] : `Orv server ${response.status}`, response.status);
    }
    return answer;
  }
}
