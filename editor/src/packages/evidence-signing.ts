// Where evidence is signed and verified: through the desktop host's commands when it is present,
// else with the browser identity and WebCrypto.
import type { HostMessageHandler } from '../platform/host';
import { loadBrowserIdentity, type WebKeyStore } from './browser-identity';
import { verifyStrict } from './ed25519-strict';
import type { SignatureCheck, SigningIdentity } from './evidence-record';

export interface EvidenceSigning {
  identity(signerId: string | null): Promise<SigningIdentity>;
  check: SignatureCheck;
}

function hostCall(host: HostMessageHandler, command: string, args: Record<string, unknown>): Promise<unknown> {
  return host.postMessage({ command, args });
}

export function hostSigning(host: HostMessageHandler): EvidenceSigning {
  return {
    identity: async (signerId) => {
      const found = (await hostCall(host, 'evidence_identity', { signerId })) as { signerId: string; publicSpki: string };
      return Object.freeze({
        signerId: found.signerId,
        publicSpki: found.publicSpki,
        sign: async (payload: string) => String(await hostCall(host, 'evidence_sign', { signerId: found.signerId, payload })),
      });
    },
    check: async (publicKey, signature, payload) => {
      try {
        return (await hostCall(host, 'evidence_verify', { publicKey, signature, payload })) === true;
      } catch {
        return false;
      }
    },
  };
}

const ORIGINAL_KEY_REQUIRED =
  'The original signing key is required to edit this .tcalc file. Save a copy as ODS or XLSX to continue.';

export function browserSigning(options: {
  subtle: SubtleCrypto | undefined;
  store: WebKeyStore;
  storage: { getItem(key: string): string | null; setItem(key: string, value: string): void } | null;
}): EvidenceSigning {
  let pending: Promise<SigningIdentity> | null = null;
  return {
    identity: async (signerId) => {
      pending ??= loadBrowserIdentity(options);
      const identity = await pending.catch((error: unknown) => {
        pending = null;
        throw error;
      });
      if (signerId !== null && signerId !== identity.signerId) throw new Error(ORIGINAL_KEY_REQUIRED);
      return identity;
    },
    check: (publicKey, signature, payload) => verifyStrict(options.subtle, publicKey, signature, payload),
  };
}
