// Gradient and picture fills of the selected shapes and text frames. The gradient is edited in a
// side panel holding the kit's gradient editor: every change previews on the selection without
// recording, Apply records one entry "Gradient fill", Cancel drops the preview. A picture fill
// takes a raster picture (checked by its bytes) and records "Picture fill"; the workbook stores
// its data once. Locked objects refuse both.
import type { JsonRecord } from '../../../engine/workbook-model';
import { createGradientEditor } from '../../../ui/kit/gradient-editor';
import { normalizeGradientStyle, type GradientStyle } from '../../../ui/kit/gradient';
import { createSidePanel } from '../../../ui/kit/side-panel';
import { t } from '../../../ui/texts';
import type { SheetsApp } from '../feature';
import type { ObjectLayer } from './object-layer';
import { isLocked, objectId } from './object-selection';
import { dataUrlOf, MAX_PICTURE_FILE, sniffRaster } from './picture-file';

const FILLED = new Set(['shape', 'text']);

// The selected objects a fill applies to, or a refusal.
function fillTargets(layer: ObjectLayer): JsonRecord[] | string {
  const ids = new Set(layer.selection());
  const picked = layer.objects().filter((o) => ids.has(objectId(o)) && FILLED.has(String(o['type'])));
  if (picked.length === 0) return t('objects.fillSelect', 'Select a shape or text box first.');
  if (picked.some(isLocked)) return t('objects.locked', 'The object is locked.');
  return picked;
}

// The editor's first draft: the first object's own gradient, else its colours.
export function gradientDraft(object: JsonRecord): GradientStyle {
  const hex = (v: unknown): string | null => (typeof v === 'string' && /^#[0-9a-f]{6}$/i.test(v) ? v : null);
  if (object['fillType'] === 'gradient' && Array.isArray(object['gradientStops'])) return normalizeGradientStyle(object);
  return normalizeGradientStyle({
    gradientType: 'linear',
    gradientAngle: 90,
    gradientCenterX: 50,
    gradientCenterY: 50,
    gradientRadiusX: 70,
    gradientRadiusY: 70,
    gradientStops: [
      { color: hex(object['fillColor1']) ?? hex(object['fillColor']) ?? '#e7f4ee', offset: 0 },
      { color: hex(object['fillColor2']) ?? '#ffffff', offset: 100 },
    ],
  });
}

export function gradientPatch(style: GradientStyle): JsonRecord {
  return {
    fillType: 'gradient',
    gradientType: style.gradientType,
    gradientAngle: style.gradientAngle,
    gradientCenterX: style.gradientCenterX,
    gradientCenterY: style.gradientCenterY,
    gradientRadiusX: style.gradientRadiusX,
    gradientRadiusY: style.gradientRadiusY,
    gradientStops: style.gradientStops.map((s) => ({ color: s.color, offset: s.offset })),
    fillColor1: style.fillColor1,
    fillColor2: style.fillColor2,
  };
}

export function showGradientPanel(app: SheetsApp, layer: ObjectLayer): void {
  const targets = fillTargets(layer);
  if (typeof targets === 'string') {
    app.toast(targets, 'error');
    return;
  }
  const ids = targets.map(objectId);
  const sheet = app.session.selection.sheetId;
  let draft = gradientDraft(targets[0] as JsonRecord);
  const panel = createSidePanel({
    title: t('objects.gradientFill', 'Gradient Fill'),
    panelClass: 'gradient-fill-panel',
    width: 390,
    document: app.doc,
    labels: { cancel: t('dialog.cancel', 'Cancel'), apply: t('apply', 'Apply'), close: t('dialog.close', 'Close') },
    onApply: () => {
      layer.setFillPreview(null);
      const patch = gradientPatch(draft);
      app.dispatch({ type: 'updateObjects', sheet, patches: ids.map((id) => [id, patch]), label: t('objects.gradientLabel', 'Gradient fill') });
      return true;
    },
    onCancel: () => layer.setFillPreview(null),
  });
  createGradientEditor(panel.body, {
    getStyle: () => draft,
    applyStyle: (style) => {
      draft = style;
      layer.setFillPreview({ ids: new Set(ids), patch: gradientPatch(style) });
    },
    labels: {
      type: t('objects.gradientType', 'Type'),
      linear: t('objects.gradientLinear', 'Linear'),
      radial: t('objects.gradientRadial', 'Radial'),
      diamond: t('objects.gradientDiamond', 'Diamond'),
      angle: t('objects.gradientAngle', 'Angle'),
    },
  });
  layer.setFillPreview({ ids: new Set(ids), patch: gradientPatch(draft) });
}

export function pictureFill(app: SheetsApp, layer: ObjectLayer): void {
  const targets = fillTargets(layer);
  if (typeof targets === 'string') {
    app.toast(targets, 'error');
    return;
  }
  const sheet = app.session.selection.sheetId;
  const revision = app.session.revision;
  const input = app.doc.createElement('input');
  input.type = 'file';
  input.accept = 'image/png,image/jpeg,image/gif,image/webp,image/bmp';
  input.hidden = true;
  input.className = 'picture-fill-input';
  input.addEventListener('change', () => {
    const file = input.files?.[0];
    input.remove();
    if (!file) return;
    void (async () => {
      if (file.size > MAX_PICTURE_FILE) return app.toast(t('objects.pictureTooLarge', 'The picture is too large (at most 6 MB).'), 'error');
      const bytes = new Uint8Array(await file.arrayBuffer());
      const type = sniffRaster(bytes);
      if (!type) return app.toast(t('objects.pictureType', 'Choose a PNG, JPEG, GIF, WEBP or BMP picture.'), 'error');
      if (app.session.revision !== revision || app.session.selection.sheetId !== sheet) {
        return app.toast(t('objects.destinationChanged', 'The insertion destination has changed. Start the command again.'), 'error');
      }
      const src = dataUrlOf(type, bytes);
      const patches = targets.map((o): [string, JsonRecord] => [
        objectId(o),
        { fillType: 'image', fillImageDataUrl: src, fillImageName: file.name.slice(0, 120), fillImageFit: o['fillImageFit'] === 'contain' ? 'contain' : 'cover' },
      ]);
      app.dispatch({ type: 'updateObjects', sheet, patches, label: t('objects.pictureFillLabel', 'Picture fill') });
    })();
  });
  input.addEventListener('cancel', () => input.remove());
  app.doc.body.append(input);
  input.click();
}
