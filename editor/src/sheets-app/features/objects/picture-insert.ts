// Insert ▸ Picture: a file chooser for raster pictures; the picture is checked by its bytes,
// capped in size, fitted to 260 × 180 and inserted at the active cell as one history entry
// ("Insert object"). The workbook stores its data once (see the model's picture pool).
import { t } from '../../../ui/texts';
import type { SheetsApp } from '../feature';
import { nextZ } from './object-insert';
import { dataUrlOf, fitPicture, MAX_PICTURE_FILE, sniffRaster } from './picture-file';

const ACCEPT = 'image/png,image/jpeg,image/gif,image/webp,image/bmp,.png,.jpg,.jpeg,.gif,.webp,.bmp';

export function insertPicture(app: SheetsApp): void {
  const doc = app.doc;
  const input = doc.createElement('input');
  input.type = 'file';
  input.accept = ACCEPT;
  input.className = 'picture-file-input';
  input.hidden = true;
  const { sheetId, active } = app.session.selection;
  const revision = app.session.revision;
  input.addEventListener('change', () => {
    const file = input.files?.[0];
    input.remove();
    if (file) void place(app, file, { sheetId, row: active.row, col: active.col, revision });
  });
  input.addEventListener('cancel', () => input.remove());
  doc.body.append(input);
  input.click();
}

interface Target {
  sheetId: string;
  row: number;
  col: number;
  revision: number;
}

async function place(app: SheetsApp, file: File, target: Target): Promise<void> {
  if (file.size > MAX_PICTURE_FILE) {
    app.toast(t('objects.pictureTooLarge', 'The picture is too large (at most 6 MB).'), 'error');
    return;
  }
  const bytes = new Uint8Array(await file.arrayBuffer());
  const type = sniffRaster(bytes);
  if (!type) {
    app.toast(t('objects.pictureType', 'Choose a PNG, JPEG, GIF, WEBP or BMP picture.'), 'error');
    return;
  }
  const src = dataUrlOf(type, bytes);
  const size = await naturalSize(app.doc, src);
  if (app.session.revision !== target.revision || app.session.selection.sheetId !== target.sheetId) {
    app.toast(t('objects.destinationChanged', 'The insertion destination has changed. Start the command again.'), 'error');
    return;
  }
  app.dispatch({
    type: 'insertObject',
    sheet: target.sheetId,
    label: t('objects.insertObject', 'Insert object'),
    object: {
      type: 'image',
      name: file.name.slice(0, 120),
      src,
      lockAspectRatio: true,
      zIndex: nextZ(app.session.model.sheetById(target.sheetId)),
      anchor: { row: target.row, col: target.col, offsetX: 6, offsetY: 6 },
      ...fitPicture(size.width, size.height),
    },
  });
}

function naturalSize(doc: Document, src: string): Promise<{ width: number; height: number }> {
  return new Promise((resolve) => {
    const image = doc.createElement('img');
    image.onload = () => resolve({ width: image.naturalWidth, height: image.naturalHeight });
    image.onerror = () => resolve({ width: 0, height: 0 });
    image.src = src;
  });
}
