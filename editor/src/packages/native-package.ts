// Project packages: a manifest, the content document and the signed evidence record in one ZIP,
// plus entries carried over from the package's previous version.
import { isRecord, jsonBytes } from './canonical-json';
import {
  appendEvent,
  createRecord,
  seal,
  verify,
  type EventInput,
  type EvidenceRecord,
  type Verification,
} from './evidence-record';
import type { EvidenceSigning } from './evidence-signing';
import type { BuildEntry, PackageCore, PackageSession } from './package-core';
import { sha256 } from './sha256';
import { toBytes } from './zip-index';
import * as owners from './student-owner';
import { normalize } from './study-schema';

export const VERSION = '0.19.0-WIP';
const EVIDENCE_PATH = 'creation-evidence.json';
const MANIFEST_PATH = 'manifest.json';

export interface PackageOptions {
  schema?: string;
  version?: number;
  mime?: string;
  app?: string;
  kind?: string;
  contentPath?: string;
}

export interface BuildOptions extends PackageOptions {
  previousBytes?: Uint8Array | ArrayBuffer | null;
  projectId?: string;
  title?: string;
  timestamp?: string | Date;
  studentOwnerMode?: 'required' | 'optional';
  studentOwner?: { firstName: string; lastName: string } | null;
  eventType?: string;
  extraEvidenceEvents?: EventInput[];
}

export const DEFAULT_OPTIONS = Object.freeze({
  schema: 'tavro.study',
  version: 1,
  mime: 'application/vnd.tavro.study+zip',
  app: 'Tavro Study',
  kind: 'project',
  contentPath: 'content.json',
});

export const WORKBOOK_OPTIONS = Object.freeze({
  schema: 'tavro.calculate',
  version: 1,
  mime: 'application/vnd.tavro.calculate+zip',
  app: 'Tavro Calculate',
  kind: 'spreadsheet',
  contentPath: 'workbook.json',
});

// The content kinds whose documents are normalised before hashing.
const SCHEMA_KEYS: Readonly<Record<string, string>> = { 'tavro.calculate': 'calculate' };

// Manifest keys that the evidence cannot cover because they are derived from the sealed record.
const MANIFEST_DERIVED_KEYS = new Set(['contentSha256', 'evidenceSha256', 'evidence']);

// The hash that binds the manifest's own fields (title, dates, project id, carried-over keys)
// to the save event, so that editing them is detected like any other change.
function manifestBinding(manifest: Record<string, unknown>): string {
  return sha256(jsonBytes(Object.fromEntries(Object.entries(manifest).filter(([k]) => !MANIFEST_DERIVED_KEYS.has(k)))));
}

const CHANGE_LABELS: Readonly<Record<string, string>> = {
  document: 'Document content changed',
  spreadsheet: 'Workbook content changed',
  presentation: 'Presentation content changed',
};

export interface InspectResult {
  manifest: Record<string, unknown>;
  content: Record<string, unknown>;
  authorship: EvidenceRecord;
  verification: Verification & { contentSha256: string; eventCount: number };
  session: PackageSession;
  bytes: Uint8Array;
}

function settle(options: PackageOptions) {
  return { ...DEFAULT_OPTIONS, ...Object.fromEntries(Object.entries(options).filter(([, v]) => v !== undefined)) } as typeof DEFAULT_OPTIONS;
}

export function createPackageBrowser(core: PackageCore, signing: EvidenceSigning) {
  async function inspect(input: Uint8Array | ArrayBuffer, options: PackageOptions = {}): Promise<InspectResult> {
    const o = settle(options);
    const app = o.app;
    const session = await core.open(input);
    for (const entry of [MANIFEST_PATH, o.contentPath, EVIDENCE_PATH]) {
      if (!session.has(entry)) throw new Error(`${app} project is missing ${entry}.`);
    }
    // Reading fails with the archive's own message (a damaged entry says so); only parsing is
    // reported as an invalid package.
    const texts = [await session.text(MANIFEST_PATH), await session.text(o.contentPath), await session.text(EVIDENCE_PATH)];
    let manifest: unknown;
    let content: unknown;
    let record: unknown;
    try {
      [manifest, content, record] = texts.map((text) => JSON.parse(text) as unknown);
    } catch {
      throw new Error(`Invalid ${app} project package.`);
    }
    if (!isRecord(manifest) || !isRecord(content) || !isRecord(record)) throw new Error(`Invalid ${app} project package.`);
    if (manifest['schema'] !== o.schema || Number(manifest['version']) !== o.version) {
      throw new Error(`Unsupported ${app} project version.`);
    }
    const contentSha256 = sha256(jsonBytes(content));
    if (contentSha256 !== manifest['contentSha256']) throw new Error(`${app} content integrity check failed.`);
    if (sha256(jsonBytes(record)) !== manifest['evidenceSha256']) {
      throw new Error(`${app} Creation Evidence hash does not match the package.`);
    }
    const verification = await verify(record, signing.check);
    const owner = record['studentOwner'];
    if (owner !== undefined) {
      const seal = isRecord(record['integrity']) ? record['integrity'] : {};
      const bound =
        verification.status === 'verified' &&
        owners.checkBinding(owner, String(manifest['projectId'] ?? ''), verification.signerId ?? '') &&
        owners.hasLockEvent(record);
      if (!bound) throw new Error(`${app} student signature or document ownership is invalid.`);
      if (typeof seal['publicKey'] !== 'string' || sha256(seal['publicKey']).slice(0, 24) !== verification.signerId) {
        throw new Error(`${app} signer fingerprint does not match the public key.`);
      }
    }
    if (verification.status === 'modified') throw new Error(`${app} Creation Evidence signature or hash chain is invalid.`);
    const events = Array.isArray(record['events']) ? (record['events'] as unknown[]) : [];
    const last = events.at(-1);
    const lastDetails = isRecord(last) && isRecord(last['details']) ? last['details'] : {};
    const lastHash = lastDetails['contentSha256'];
    if (lastHash !== undefined && lastHash !== contentSha256) {
      throw new Error(`${app} Creation Evidence does not match current content.`);
    }
    // Packages saved before the manifest was bound carry no binding and are not checked.
    const bound = lastDetails['manifestSha256'];
    if (bound !== undefined) {
      const summary = isRecord(manifest['evidence']) ? manifest['evidence'] : {};
      const integrity = isRecord(record['integrity']) ? record['integrity'] : {};
      if (
        bound !== manifestBinding(manifest) ||
        summary['eventCount'] !== events.length ||
        summary['signerId'] !== (integrity['signerId'] ?? '')
      ) {
        throw new Error(`${app} manifest does not match its Creation Evidence.`);
      }
    }
    const recording = manifest['recording'];
    if (isRecord(recording) && typeof recording['path'] === 'string' && typeof recording['sha256'] === 'string') {
      const bytes = await session.read(recording['path']);
      if (!bytes) throw new Error(`${app} recording is missing from the project package.`);
      if (sha256(bytes) !== recording['sha256']) throw new Error(`${app} recording integrity check failed.`);
    }
    return {
      manifest,
      content,
      authorship: record as EvidenceRecord,
      verification: { ...verification, contentSha256, eventCount: events.length },
      session,
      bytes: toBytes(input),
    };
  }

  async function build(contentInput: unknown, options: BuildOptions = {}) {
    if (!isRecord(contentInput)) throw new Error('Project content is required.');
    const o = settle(options);
    const time =
      options.timestamp instanceof Date
        ? options.timestamp.toISOString()
        : typeof options.timestamp === 'string' && options.timestamp !== ''
          ? options.timestamp
          : new Date().toISOString();
    const previous = options.previousBytes ? await inspect(options.previousBytes, o) : null;
    const prevManifest = previous?.manifest ?? null;
    const projectId =
      typeof prevManifest?.['projectId'] === 'string' && prevManifest['projectId'] !== ''
        ? prevManifest['projectId']
        : options.projectId || globalThis.crypto.randomUUID();

    const prevRecord = previous?.authorship ?? null;
    const existingOwner = prevRecord && isRecord(prevRecord.studentOwner) ? prevRecord.studentOwner : null;
    const identity = await signing.identity(existingOwner ? String(existingOwner['signerId'] ?? '') : null);
    const locked = 'Student identity is locked to the original signing key; this computer cannot change or re-sign it.';

    let newOwner: owners.StudentOwner | null = null;
    if (existingOwner) {
      if (!owners.checkBinding(existingOwner, projectId, identity.signerId)) throw new Error(locked);
      if (options.studentOwner && !owners.sameNames(existingOwner, options.studentOwner)) {
        throw new Error('Student name is permanently locked after first save.');
      }
    } else if (options.studentOwnerMode === 'required') {
      // A signed history without an owner is never handed to a new owner.
      const prevSeal = prevRecord && isRecord(prevRecord.integrity) ? prevRecord.integrity : null;
      if (prevSeal && typeof prevSeal['signature'] === 'string' && prevSeal['signature'] !== '') throw new Error(locked);
      newOwner = owners.create(options.studentOwner, projectId, identity.signerId, time);
    }

    const schemaKey = SCHEMA_KEYS[o.schema];
    const content = schemaKey ? normalize(schemaKey, contentInput) : (JSON.parse(JSON.stringify(contentInput)) as Record<string, unknown>);
    const contentBytes = jsonBytes(content);
    const contentSha256 = sha256(contentBytes);

    const createdAtOf = (source: unknown): string | undefined =>
      isRecord(source) && typeof source['createdAt'] === 'string' ? source['createdAt'] : undefined;
    let record: EvidenceRecord = prevRecord
      ? (JSON.parse(JSON.stringify(prevRecord)) as EvidenceRecord)
      : createRecord(createdAtOf(prevManifest) ?? time);
    if (newOwner) {
      record.studentOwner = { ...newOwner };
      record = appendEvent(record, {
        time,
        type: 'student-owner-locked',
        label: 'Student name registered and locked',
        details: {
          firstName: newOwner.firstName,
          lastName: newOwner.lastName,
          projectId,
          signerId: identity.signerId,
          legacyDocument: previous !== null,
        },
      });
    }
    if (previous && previous.verification.contentSha256 !== contentSha256) {
      record = appendEvent(record, {
        time,
        type: 'content-modified',
        label: CHANGE_LABELS[o.kind] ?? 'Project content changed',
        details: { kind: o.kind, previousContentSha256: previous.verification.contentSha256, contentSha256 },
      });
    }
    for (const extra of options.extraEvidenceEvents ?? []) record = appendEvent(record, { time, ...extra });

    const manifest: Record<string, unknown> = prevManifest ? { ...prevManifest } : {};
    Object.assign(manifest, {
      schema: o.schema,
      version: o.version,
      mime: o.mime,
      app: o.app,
      kind: o.kind,
      projectId,
      title:
        options.title ||
        (typeof content['title'] === 'string' && content['title']) ||
        (isRecord(content['metadata']) && typeof content['metadata']['title'] === 'string' && content['metadata']['title']) ||
        'Untitled',
      createdAt:
        createdAtOf(prevManifest) ?? createdAtOf(content) ?? createdAtOf(content['metadata']) ?? time,
      updatedAt: time,
      contentPath: o.contentPath,
    });
    record = appendEvent(record, {
      time,
      type: options.eventType || (previous ? 'save' : 'create-and-save'),
      label: previous ? 'Project saved' : 'Project created and saved',
      details: { contentSha256, kind: o.kind, manifestSha256: manifestBinding(manifest) },
    });
    const sealed = await seal(record, identity);
    const evidenceBytes = jsonBytes(sealed);
    Object.assign(manifest, {
      contentSha256,
      evidenceSha256: sha256(evidenceBytes),
      evidence: {
        algorithm: 'Ed25519 + SHA-256 chained events',
        eventCount: sealed.events.length,
        signerId: sealed.integrity?.signerId ?? '',
      },
    });

    const own = new Set([MANIFEST_PATH, o.contentPath, EVIDENCE_PATH]);
    const entries: BuildEntry[] = [
      { name: MANIFEST_PATH, data: jsonBytes(manifest), store: true },
      { name: o.contentPath, data: contentBytes, store: true },
      { name: EVIDENCE_PATH, data: evidenceBytes, store: true },
    ];
    if (previous) {
      for (const name of previous.session.list()) {
        if (own.has(name)) continue;
        const carried = previous.session.compressedEntry(name);
        if (carried) entries.push(carried);
      }
    }
    const buffer = core.buildHybrid(entries);
    const checked = await inspect(buffer, o);
    return {
      buffer,
      manifest: checked.manifest,
      authorship: checked.authorship,
      verification: checked.verification,
      content: checked.content,
    };
  }

  return {
    VERSION,
    build,
    inspect,
    sha256: (input: Uint8Array | string) => sha256(input),
    createRecord,
    appendEvent,
    seal: async (record: EvidenceRecord, identity?: Awaited<ReturnType<EvidenceSigning['identity']>>) =>
      seal(record, identity ?? (await signing.identity(null))),
    verify: (record: unknown) => verify(record, signing.check),
  };
}

export type PackageBrowser = ReturnType<typeof createPackageBrowser>;
