// Evidence signing for a package built in the export worker: the worker holds no key and
// cannot reach the host, so each identity, signature and check is a question to the page,
// which answers with its own signing (the host's commands, or the browser identity).
import type { EvidenceSigning } from '../packages/evidence-signing';
import type { SigningIdentity } from '../packages/evidence-record';

export type SigningOp = 'identity' | 'sign' | 'check';

export interface SigningQuestion {
  id: number;
  type: 'sign';
  seq: number;
  op: SigningOp;
  args: Record<string, unknown>;
}

export interface SigningAnswer {
  id: number;
  kind: 'sign-reply';
  seq: number;
  ok: boolean;
  value?: unknown;
  error?: string;
}

// The worker's side: a signing whose every step is asked of the page.
export function remoteSigning(jobId: number, post: (question: SigningQuestion) => void) {
  let seq = 0;
  const waiting = new Map<number, { resolve(value: unknown): void; reject(error: Error): void }>();
  const ask = (op: SigningOp, args: Record<string, unknown>): Promise<unknown> =>
    new Promise((resolve, reject) => {
      seq += 1;
      waiting.set(seq, { resolve, reject });
      post({ id: jobId, type: 'sign', seq, op, args });
    });
  const signing: EvidenceSigning = {
    identity: async (signerId) => {
      const found = (await ask('identity', { signerId })) as { signerId?: unknown; publicSpki?: unknown };
      const id = String(found?.signerId ?? '');
      return Object.freeze({
        signerId: id,
        publicSpki: String(found?.publicSpki ?? ''),
        sign: async (payload: string) => String(await ask('sign', { signerId: id, payload })),
      });
    },
    check: async (publicKey, signature, payload) => (await ask('check', { publicKey, signature, payload }).catch(() => false)) === true,
  };
  return {
    signing,
    answer(reply: SigningAnswer): void {
      const entry = waiting.get(reply.seq);
      if (!entry) return;
      waiting.delete(reply.seq);
      if (reply.ok) entry.resolve(reply.value);
      else entry.reject(new Error(reply.error || 'Signing failed.'));
    },
  };
}

// The page's side: answers the worker's questions with the page's signing. An identity is
// remembered by its signer id so that its signatures come from the same key.
export function signingResponder(signing: EvidenceSigning) {
  const identities = new Map<string, SigningIdentity>();
  return async (op: SigningOp, args: Record<string, unknown>): Promise<unknown> => {
    if (op === 'identity') {
      const signerId = typeof args['signerId'] === 'string' ? args['signerId'] : null;
      const identity = await signing.identity(signerId);
      identities.set(identity.signerId, identity);
      return { signerId: identity.signerId, publicSpki: identity.publicSpki };
    }
    if (op === 'sign') {
      const identity = identities.get(String(args['signerId'] ?? ''));
      if (!identity) throw new Error('The signing identity is not available.');
      return identity.sign(String(args['payload'] ?? ''));
    }
    return signing.check(String(args['publicKey'] ?? ''), String(args['signature'] ?? ''), String(args['payload'] ?? ''));
  };
}
