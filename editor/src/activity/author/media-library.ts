// The media library: files the teacher adds (their bytes in the media store, or embedded when
// the store refuses them), their preview and removal with every reference to them.
import { button, el, errorText, section } from './dom';
import type { AuthorPanel } from './author-panel';
import { formatSize, mediaIdForFile, mediaKind, type Rec } from './model';
import { allowedMime, blobToDataUrl, MAX_MEDIUM_BYTES } from './portable';
import { clearMediaReferences } from './steps';

// Files chosen without a type still count when their name says what they are.
const EXT_MIME: readonly [RegExp, string][] = [
  [/\.mp3$/i, 'audio/mpeg'],
  [/\.wav$/i, 'audio/wav'],
  [/\.ogg$/i, 'audio/ogg'],
  [/\.m4a$/i, 'audio/mp4'],
  [/\.aac$/i, 'audio/aac'],
  [/\.flac$/i, 'audio/flac'],
  [/\.mp4$/i, 'video/mp4'],
  [/\.webm$/i, 'video/webm'],
  [/\.mov$/i, 'video/quicktime'],
  [/\.m4v$/i, 'video/mp4'],
  [/\.ogv$/i, 'video/ogg'],
  [/\.png$/i, 'image/png'],
  [/\.jpe?g$/i, 'image/jpeg'],
  [/\.webp$/i, 'image/webp'],
  [/\.gif$/i, 'image/gif'],
  [/\.svg$/i, 'image/svg+xml'],
];

export function mediaSection(panel: AuthorPanel): HTMLElement {
  const doc = panel.doc;
  const media = panel.def['media'] as Rec[];
  const { root, body } = section(doc, 'Media Library', media.length);
  root.dataset['section'] = 'media';
  const chooser = el(doc, 'input');
  chooser.type = 'file';
  chooser.multiple = true;
  chooser.accept = 'audio/*,video/*,image/*';
  chooser.hidden = true;
  chooser.addEventListener('change', () => {
    const files = [...(chooser.files ?? [])];
    chooser.value = '';
    void panel.addMediaFiles(files);
  });
  body.append(chooser, button(doc, 'Dodaj audio, video ili sliku', () => chooser.click()));
  const list = el(doc, 'ul', 'tavro-author-media');
  for (const m of media) {
    const item = el(doc, 'li');
    item.dataset['mediaId'] = String(m['id']);
    item.append(el(doc, 'span', 'tavro-author-media-name', String(m['name'])), el(doc, 'span', 'tavro-author-note', ` ${String(m['kind'])} · ${formatSize(Number(m['size']) || 0)}`));
    item.append(button(doc, 'Pregled', () => void panel.previewMedium(String(m['id']))), button(doc, 'Izbriši', () => void panel.deleteMedium(String(m['id']))));
    list.append(item);
  }
  body.append(list, panel.mediaPreview);
  return root;
}

export async function addMediaFiles(panel: AuthorPanel, files: readonly File[]): Promise<number> {
  const media = panel.def['media'] as Rec[];
  const notes: string[] = [];
  let added = 0;
  let storeFailed = '';
  for (const file of files) {
    const kind = mediaKind(file.type, file.name);
    if (kind === 'file') {
      notes.push(`Preskočena datoteka ${file.name}: podržani su audio, video i slike.`);
      continue;
    }
    if (file.size > MAX_MEDIUM_BYTES) {
      notes.push(`Preskočena datoteka ${file.name}: datoteka je veća od ${formatSize(MAX_MEDIUM_BYTES)}.`);
      continue;
    }
    const mime = allowedMime(file.type) ? file.type : (EXT_MIME.find(([re]) => re.test(file.name))?.[1] ?? '');
    if (!mime || mediaKind(mime, '') !== kind) {
      notes.push(`Preskočena datoteka ${file.name}: podržani su audio, video i slike.`);
      continue;
    }
    const id = mediaIdForFile(file.name, panel.env.uuid(), new Set(media.map((m) => String(m['id']))));
    const item: Rec = { id, name: file.name, mime: file.type || 'application/octet-stream', size: file.size, kind };
    try {
      await panel.env.media.put(id, mime, file.type === mime ? file : new Blob([file], { type: mime }));
      panel.stored.add(id);
    } catch (error) {
      // The bytes go into the definition instead; the teacher is told the store failed.
      storeFailed = errorText(error);
      try {
        item['dataUrl'] = await blobToDataUrl(file, mime);
      } catch (readError) {
        notes.push(`Datoteka ${file.name} nije dodana: ${errorText(readError)}`);
        continue;
      }
    }
    media.push(item);
    added += 1;
  }
  panel.changed();
  panel.render();
  const summary = [`Dodano u Media Library: ${added} datoteka.`, ...notes];
  if (storeFailed) summary.push(`Media Library nije dostupna (${storeFailed}); datoteke su ugrađene u skicu.`);
  panel.status(summary.join(' '), notes.length > 0 || storeFailed !== '');
  return added;
}

// Media the working copy names whose bytes are neither embedded nor in the store (the store
// was cleared, or the draft came from another machine): named, so the teacher can add them.
export async function missingMedia(panel: AuthorPanel): Promise<string[]> {
  const missing: string[] = [];
  for (const m of panel.def['media'] as Rec[]) {
    if (typeof m['dataUrl'] === 'string') continue;
    let found = false;
    try {
      found = (await panel.env.media.get(String(m['id']))) !== null;
    } catch {
      found = false;
    }
    if (!found) {
      panel.stored.delete(String(m['id']));
      missing.push(String(m['name']));
    }
  }
  return missing;
}

export async function previewMedium(panel: AuthorPanel, id: string): Promise<void> {
  const doc = panel.doc;
  const m = (panel.def['media'] as Rec[]).find((x) => x['id'] === id);
  if (panel.previewUrl) URL.revokeObjectURL(panel.previewUrl);
  panel.previewUrl = '';
  let src = typeof m?.['dataUrl'] === 'string' && m['dataUrl'].startsWith('data:') ? m['dataUrl'] : '';
  let mime = String(m?.['mime'] ?? '');
  if (!src && m) {
    try {
      const stored = await panel.env.media.get(id);
      if (stored && allowedMime(stored.mime)) {
        panel.previewUrl = URL.createObjectURL(stored.blob.type === stored.mime ? stored.blob : new Blob([stored.blob], { type: stored.mime }));
        src = panel.previewUrl;
        mime = stored.mime;
      }
    } catch {
      src = '';
    }
  }
  if (!m || !src) {
    panel.mediaPreview.replaceChildren(el(doc, 'p', 'tavro-author-note', 'Medij nije dostupan u lokalnoj biblioteci.'));
    return;
  }
  const kind = mediaKind(mime, m['name']);
  const view = kind === 'image' ? el(doc, 'img') : kind === 'video' ? el(doc, 'video') : el(doc, 'audio');
  view.src = src;
  if (view instanceof HTMLImageElement) view.alt = String(m['name']);
  else view.controls = true;
  panel.mediaPreview.replaceChildren(view);
}

export async function deleteMedium(panel: AuthorPanel, id: string): Promise<void> {
  const media = panel.def['media'] as Rec[];
  const at = media.findIndex((m) => m['id'] === id);
  if (at < 0) return;
  media.splice(at, 1);
  clearMediaReferences(panel.def, id);
  for (const draft of Object.values(panel.editor.feedback)) if (draft.content === `media:${id}`) draft.content = '';
  panel.stored.delete(id);
  panel.mediaPreview.replaceChildren();
  try {
    await panel.env.media.remove(id);
  } catch {
    // The bytes stay behind in the store; nothing refers to them any more.
  }
  panel.changed();
  panel.render();
  panel.status('Medij je uklonjen. Reference u koracima su očišćene.');
}
