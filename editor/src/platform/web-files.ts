// Choosing and writing files in a plain browser: the File System Access pickers where the
// browser has them, else a file input and a download.
export interface PickedFile {
  name: string;
  bytes: Uint8Array;
  handle: object | null;
}

interface WritableHandle {
  createWritable(): Promise<{ write(data: BlobPart): Promise<void>; close(): Promise<void> }>;
  name?: string;
}

type PickerWindow = Window & {
  showOpenFilePicker?: (options: object) => Promise<Array<{ getFile(): Promise<File> } & object>>;
  showSaveFilePicker?: (options: object) => Promise<WritableHandle>;
};

const TCALC_TYPES = [{ description: 'Tavro Calculate', accept: { 'application/vnd.tavro.calculate+zip': ['.tcalc'] } }];

function aborted(error: unknown): boolean {
  return error instanceof DOMException && error.name === 'AbortError';
}

export function hasFileSystemAccess(win: Window): boolean {
  return typeof (win as PickerWindow).showOpenFilePicker === 'function' && typeof (win as PickerWindow).showSaveFilePicker === 'function';
}

// Resolves null when the user cancels.
export async function pickFile(win: Window, accept: string): Promise<PickedFile | null> {
  const pw = win as PickerWindow;
  if (typeof pw.showOpenFilePicker === 'function') {
    try {
      const [handle] = await pw.showOpenFilePicker({ types: TCALC_TYPES, multiple: false });
      if (!handle) return null;
      const file = await handle.getFile();
      return { name: file.name, bytes: new Uint8Array(await file.arrayBuffer()), handle };
    } catch (error) {
      if (aborted(error)) return null;
      throw error;
    }
  }
  const doc = win.document;
  const input = doc.createElement('input');
  input.type = 'file';
  input.accept = accept;
  input.hidden = true;
  doc.body.append(input);
  try {
    const file = await new Promise<File | null>((resolve) => {
      input.addEventListener('change', () => resolve(input.files?.[0] ?? null), { once: true });
      input.addEventListener('cancel', () => resolve(null), { once: true });
      input.click();
    });
    if (!file) return null;
    return { name: file.name, bytes: new Uint8Array(await file.arrayBuffer()), handle: null };
  } finally {
    input.remove();
  }
}

// A save handle for `suggestedName`, or undefined when the browser has no save picker, or
// null when the user cancels.
export async function pickSaveHandle(win: Window, suggestedName: string): Promise<WritableHandle | null | undefined> {
  const pw = win as PickerWindow;
  if (typeof pw.showSaveFilePicker !== 'function') return undefined;
  try {
    return await pw.showSaveFilePicker({ suggestedName, types: TCALC_TYPES });
  } catch (error) {
    if (aborted(error)) return null;
    throw error;
  }
}

export async function writeHandle(handle: object, bytes: Uint8Array): Promise<void> {
  const writable = await (handle as WritableHandle).createWritable();
  await writable.write(bytes as BlobPart);
  await writable.close();
}

export function download(doc: Document, name: string, data: BlobPart, type: string): void {
  const url = URL.createObjectURL(new Blob([data], { type }));
  const link = doc.createElement('a');
  link.href = url;
  link.download = name;
  link.hidden = true;
  doc.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60_000);
}

// The file-name rule of the platform: runs of \/:*?"<>| become "-", trimmed, "untitled" when
// empty, one trailing listed extension removed.
export function safeBase(value: string, strip: readonly string[] = []): string {
  let base = String(value ?? '').replace(/[\\/:*?"<>|]+/g, '-').trim() || 'untitled';
  for (const ext of strip) {
    if (base.toLowerCase().endsWith(`.${ext.toLowerCase()}`)) {
      base = base.slice(0, -(ext.length + 1));
      break;
    }
  }
  return base;
}

// Opens `url` in a new browser window, cut off from this page at once; true only when a
// window opened.
export function openInNewWindow(win: Window, url: string): boolean {
  let opened: Window | null = null;
  try {
    opened = win.open(url, '_blank');
  } catch {
    opened = null;
  }
  if (!opened) return false;
  try {
    opened.opener = null;
  } catch {
    // Cross-origin already: nothing to detach.
  }
  return true;
}
