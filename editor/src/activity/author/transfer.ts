// The configuration section: the draft, import and export of the portable file, and the preview
// in the activity runtime.
import { button, el, errorText, section } from './dom';
import type { AuthorPanel } from './author-panel';
import { PREVIEW_KEY, WORKBOOK_STASH_KEY } from './stores';
import { formatSize } from './model';
import { exportFileName, exportText, importDefinition, MAX_IMPORT_BYTES, parseImport } from './portable';

export function configSection(panel: AuthorPanel): HTMLElement {
  const doc = panel.doc;
  const { root, body } = section(doc, 'Konfiguracija');
  root.dataset['section'] = 'config';
  const chooser = el(doc, 'input');
  chooser.type = 'file';
  chooser.accept = '.json,application/json';
  chooser.hidden = true;
  chooser.addEventListener('change', () => {
    const file = chooser.files?.[0];
    chooser.value = '';
    if (file) void panel.importFile(file);
  });
  const row = el(doc, 'div', 'tavro-author-row');
  row.append(
    button(doc, 'Spremi skicu', () => void panel.saveNow()),
    button(doc, 'Uvezi JSON', () => chooser.click()),
    button(doc, 'Izvezi JSON', () => void panel.exportJson()),
    button(doc, 'Preview aktivnosti', () => void panel.preview()),
  );
  body.append(chooser, row);
  return root;
}

export async function exportJson(panel: AuthorPanel): Promise<boolean> {
  if (!panel.checked()) return false;
  const { definition, missing } = await panel.portable();
  if (missing.length > 0) {
    panel.status(`Nije moguće izvesti: nedostaju lokalne datoteke za ${missing.join(', ')}.`, true);
    return false;
  }
  panel.env.download(exportFileName(definition), exportText(definition), 'application/json');
  await panel.saveDraft().catch(() => undefined);
  panel.status('Konfiguracija je izvezena kao prijenosni JSON s ugrađenim medijima.');
  return true;
}

export async function importFile(panel: AuthorPanel, file: Blob): Promise<boolean> {
  try {
    if (file.size > MAX_IMPORT_BYTES) throw new Error(`datoteka je veća od ${formatSize(MAX_IMPORT_BYTES)}.`);
    return await panel.importText(await file.text());
  } catch (error) {
    panel.status(`Uvoz nije uspio: ${errorText(error)}`, true);
    return false;
  }
}

export async function importText(panel: AuthorPanel, text: string): Promise<boolean> {
  try {
    const outcome = await importDefinition(parseImport(text), panel.env.media);
    panel.setConfig(outcome.definition);
    for (const id of outcome.stored) panel.stored.add(id);
    await panel.saveDraft();
    const notes = ['Konfiguracija je uvezena. Ugrađeni mediji spremljeni su u lokalni Media Library.'];
    if (outcome.embedded.length > 0) notes.push(`Media Library nije dostupna; ugrađeni ostaju: ${outcome.embedded.join(', ')}.`);
    if (outcome.refused.length > 0) notes.push(`Odbačen sadržaj koji nije audio, video ili slika: ${outcome.refused.join(', ')}.`);
    panel.status(notes.join(' '), outcome.embedded.length + outcome.refused.length > 0);
    return true;
  } catch (error) {
    panel.status(`Uvoz nije uspio: ${errorText(error)}`, true);
    return false;
  }
}

// The preview runs in this window; the teacher's workbook waits in session storage and comes
// back on return. When it cannot be kept and has unsaved changes, the teacher is asked first.
export async function preview(panel: AuthorPanel): Promise<boolean> {
  if (!panel.checked()) return false;
  const win = panel.env.win;
  try {
    await panel.saveDraft();
  } catch (error) {
    panel.status(`Nije moguće pripremiti preview: skica nije spremljena (${errorText(error)}).`, true);
    return false;
  }
  let session: Storage;
  try {
    session = win.sessionStorage;
    session.setItem(PREVIEW_KEY, JSON.stringify(panel.draft()));
  } catch (error) {
    panel.status(`Nije moguće pripremiti preview: ${errorText(error)}`, true);
    return false;
  }
  let kept = false;
  try {
    session.setItem(WORKBOOK_STASH_KEY, JSON.stringify(panel.env.bridge.workbook));
    kept = true;
  } catch {
    session.removeItem(WORKBOOK_STASH_KEY);
  }
  if (!kept && panel.env.workbookDirty() && !panel.env.confirm('Preview otvara aktivnost umjesto trenutačne radne knjige, a njezine nespremljene promjene ne mogu se sačuvati. Nastaviti?')) {
    panel.status('Preview je otkazan; radna knjiga je ostala otvorena.');
    return false;
  }
  const url = new URL(win.location.href);
  url.searchParams.delete('activityAuthor');
  url.searchParams.delete('activityConfig');
  for (const [key, value] of [
    ['activity', '1'],
    ['activityDraft', '1'],
    ['resetActivity', '1'],
    ['activityAdmin', '1'],
  ]) url.searchParams.set(key as string, value as string);
  win.location.assign(url.toString());
  return true;
}
