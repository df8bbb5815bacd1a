// Content normalisation of the documents packages carry, one descriptor per kind of document.
import { isRecord } from './canonical-json';

export const VERSION = '1.0.0';

export interface Descriptor {
  readonly key: string;
  readonly appName: string;
  readonly schema: string;
  readonly versionField: string;
  readonly currentVersion: number;
  readonly projectType: string | null;
}

export const DESCRIPTORS: Readonly<Record<string, Descriptor>> = Object.freeze({
  calculate: Object.freeze({
    key: 'calculate',
    appName: 'Tavro Calculate',
    schema: 'tavro.calculate.workbook',
    versionField: 'formatVersion',
    currentVersion: 1,
    projectType: null,
  }),
  write: Object.freeze({
    key: 'write',
    appName: 'Tavro Write',
    schema: 'tavro.write.document',
    versionField: 'formatVersion',
    currentVersion: 1,
    projectType: null,
  }),
  present: Object.freeze({
    key: 'present',
    appName: 'Tavro Present',
    schema: 'tavro.present.presentation',
    versionField: 'formatVersion',
    currentVersion: 1,
    projectType: null,
  }),
});

// Steps by the version they upgrade from; none exist yet at version 1.
const STEPS: Readonly<Record<string, Readonly<Record<number, (c: Record<string, unknown>) => Record<string, unknown>>>>> = {};

export function describe(key: string): Descriptor {
  const descriptor = DESCRIPTORS[key];
  if (!descriptor) throw new Error(`Unknown project kind: ${key}`);
  return descriptor;
}

export function migrate(key: string, content: unknown) {
  const d = describe(key);
  if (!isRecord(content)) throw new Error(`${d.appName} project content is invalid.`);
  if ('schema' in content && content['schema'] !== undefined && content['schema'] !== d.schema) {
    throw new Error(`Unsupported ${d.appName} content schema.`);
  }
  const raw = content[d.versionField];
  let version: number;
  if (raw === undefined || raw === null || raw === '') version = 1;
  else if (typeof raw === 'number' && Number.isInteger(raw) && raw > 0) version = raw;
  else throw new Error(`Invalid ${d.appName} project version.`);
  if (version > d.currentVersion) {
    throw new Error(
      `${d.appName} project was created by a newer version of Tavro Study (format ${version}; supported ${d.currentVersion}).`,
    );
  }
  let result = JSON.parse(JSON.stringify(content)) as Record<string, unknown>;
  const steps: string[] = [];
  for (let from = version; from < d.currentVersion; from += 1) {
    const step = STEPS[key]?.[from];
    if (!step) throw new Error(`${d.appName} project format ${from} cannot be migrated to ${d.currentVersion}.`);
    result = step(result);
    steps.push(`${from}->${from + 1}`);
  }
  result['schema'] = d.schema;
  result[d.versionField] = d.currentVersion;
  return { content: result, fromVersion: version, toVersion: d.currentVersion, migrated: steps.length > 0, steps, descriptor: d };
}

export function normalize(key: string, content: unknown): Record<string, unknown> {
  return migrate(key, content).content;
}
