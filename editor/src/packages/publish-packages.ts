// Publishes the package component, the schema component and the project-package component.
import { detectHost } from '../platform/host';
import { publishService } from '../services/publish';
import { indexedDbKeyStore } from './browser-identity';
import { browserSigning, hostSigning, type EvidenceSigning } from './evidence-signing';
import { createPackageBrowser, DEFAULT_OPTIONS, WORKBOOK_OPTIONS } from './native-package';
import { createPackageCore } from './package-core';
import * as schema from './study-schema';

function localSigning(scope: typeof globalThis): EvidenceSigning {
  let storage: Storage | null = null;
  try {
    storage = scope.localStorage;
  } catch {
    storage = null;
  }
  return browserSigning({
    subtle: scope.crypto?.subtle,
    store: indexedDbKeyStore(scope.indexedDB),
    storage,
  });
}

let published: EvidenceSigning | null = null;

// The page's evidence signing, for packages built away from the page (the export worker).
export function pageSigning(): EvidenceSigning | null {
  return published;
}

export function publishPackageServices(scope: typeof globalThis = globalThis): void {
  const core = createPackageCore();
  publishService('TavroPackageCore', core, scope);
  publishService(
    'TavroStudySchema',
    { VERSION: schema.VERSION, DESCRIPTORS: schema.DESCRIPTORS, migrate: schema.migrate, normalize: schema.normalize, describe: schema.describe },
    scope,
  );
  const host = detectHost(scope);
  const signing = host ? hostSigning(host) : localSigning(scope);
  published = signing;
  publishService('TavroStudyPackageBrowser', { ...createPackageBrowser(core, signing), DEFAULT_OPTIONS, WORKBOOK_OPTIONS }, scope);
}
