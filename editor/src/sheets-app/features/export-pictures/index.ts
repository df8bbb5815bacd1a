// Pictures for the ODS export drawn on the page: each chart as a PNG
// snapshot, and every picture of a type OpenDocument readers do not show (SVG codes, WebP,
// BMP) turned into PNG ahead of time, so an export keeps them instead of dropping them.
import { SHEET_PARTS } from '../../../engine/core-commands';
import { setExportPictureProvider, type ExportPicture } from '../../../export/export-pictures';
import type { JsonRecord } from '../../../engine/workbook-model';
import type { Feature, SheetsApp } from '../feature';
import { chartPicture } from '../print/chart-pictures';
import { safePictureSource } from '../objects/picture-source';

const REDRAWN = /^data:image\/(svg\+xml|webp|bmp)[;,]/i;
const MAX_PICTURES = 200;
const MAX_CHARTS = 50;

const size = (v: unknown, fallback: number): number =>
  typeof v === 'number' && Number.isFinite(v) ? Math.min(3000, Math.max(20, v)) : fallback;

async function toPng(doc: Document, src: string, width: number, height: number): Promise<string | null> {
  const image = doc.createElement('img');
  image.src = src;
  try {
    await image.decode();
  } catch {
    return null;
  }
  const canvas = doc.createElement('canvas');
  canvas.width = Math.round(width);
  canvas.height = Math.round(height);
  const ctx = canvas.getContext('2d');
  if (!ctx) return null;
  ctx.drawImage(image, 0, 0, canvas.width, canvas.height);
  return canvas.toDataURL('image/png');
}

class PictureCache {
  readonly #drawn = new Map<string, { src: string; png: string }>();
  readonly #busy = new Set<string>();

  constructor(private readonly app: SheetsApp) {}

  refresh(): void {
    const model = this.app.session.model;
    const seen = new Set<string>();
    for (const sheetId of model.sheetIds()) {
      const objects = model.sheetById(sheetId)?.['objects'];
      if (!Array.isArray(objects)) continue;
      for (const o of objects) {
        if (typeof o !== 'object' || o === null || Array.isArray(o)) continue;
        const record = o as Record<string, unknown>;
        const id = typeof record['id'] === 'string' ? record['id'] : '';
        const src = safePictureSource(record['src']);
        if (!id || !src || !REDRAWN.test(src)) continue;
        seen.add(id);
        if (this.#drawn.get(id)?.src === src || this.#busy.has(id) || this.#drawn.size >= MAX_PICTURES) continue;
        this.#busy.add(id);
        void toPng(this.app.doc, src, size(record['width'], 180), size(record['height'], 100)).then((png) => {
          this.#busy.delete(id);
          if (png) this.#drawn.set(id, { src, png });
        });
      }
    }
    for (const id of [...this.#drawn.keys()]) if (!seen.has(id)) this.#drawn.delete(id);
  }

  pictures(): ExportPicture[] {
    const out: ExportPicture[] = [...this.#drawn].map(([id, d]) => ({ id, dataUrl: d.png }));
    const model = this.app.session.model;
    let charts = 0;
    for (const sheetId of model.sheetIds()) {
      const list = model.sheetById(sheetId)?.['charts'];
      if (!Array.isArray(list)) continue;
      for (const c of list) {
        if (charts >= MAX_CHARTS || typeof c !== 'object' || c === null || Array.isArray(c)) continue;
        const chart = c as JsonRecord;
        const png = typeof chart['id'] === 'string' ? chartPicture(this.app, sheetId, chart) : null;
        if (png) out.push({ id: chart['id'] as string, dataUrl: png });
        charts++;
      }
    }
    return out;
  }
}

export const exportPicturesFeature: Feature = {
  id: 'export-pictures',
  install(app) {
    const cache = new PictureCache(app);
    app.session.events.on('loaded', () => cache.refresh());
    app.session.events.on('changed', ({ changes }) => {
      if (!changes || changes.all || changes.sheets.some((s) => (s.parts & SHEET_PARTS.objects) !== 0)) cache.refresh();
    });
    cache.refresh();
    setExportPictureProvider(() => cache.pictures());
  },
};
