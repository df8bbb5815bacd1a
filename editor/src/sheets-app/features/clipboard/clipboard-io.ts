// Getting the three flavours on and off the system clipboard. Key presses arrive as copy, cut
// and paste events whose DataTransfer takes and gives every flavour at once (custom types
// included, where the browser carries them); ribbon buttons use the async Clipboard API, then
// the platform adapter's plain-text calls.
import { OFFICE_TYPE, WEB_OFFICE_TYPE } from './envelope';

export interface ClipboardPayload {
  text: string;
  html: string;
  office: string;
}

export interface ClipboardRead {
  text: string;
  html: string;
  office: string;
  // Whether the read could see flavours beyond plain text. A text-only read cannot tell our own
  // copy from the same text copied elsewhere except by comparing the text.
  rich: boolean;
}

interface TextClipboardAdapter {
  clipboardReadText?: () => Promise<string> | string;
  clipboardWriteText?: (text: string) => Promise<unknown> | unknown;
}

export function writeTransfer(transfer: DataTransfer, payload: ClipboardPayload): void {
  transfer.setData('text/plain', payload.text);
  if (payload.html) transfer.setData('text/html', payload.html);
  if (payload.office) transfer.setData(OFFICE_TYPE, payload.office);
}

export function readTransfer(transfer: DataTransfer): ClipboardRead {
  const get = (type: string): string => {
    try {
      return transfer.getData(type) ?? '';
    } catch {
      return '';
    }
  };
  return { text: get('text/plain'), html: get('text/html'), office: get(OFFICE_TYPE), rich: true };
}

type ClipboardItemClass = { new (items: Record<string, Blob>): ClipboardItem; supports?: (type: string) => boolean };

export async function writeClipboard(win: Window, payload: ClipboardPayload, adapter: unknown): Promise<boolean> {
  const clipboard = win.navigator.clipboard;
  const Item = (win as unknown as { ClipboardItem?: ClipboardItemClass }).ClipboardItem;
  if (clipboard?.write && Item) {
    const blob = (text: string, type: string): Blob => new Blob([text], { type });
    const items: Record<string, Blob> = { 'text/plain': blob(payload.text, 'text/plain') };
    if (payload.html) items['text/html'] = blob(payload.html, 'text/html');
    if (payload.office && Item.supports?.(WEB_OFFICE_TYPE)) items[WEB_OFFICE_TYPE] = blob(payload.office, WEB_OFFICE_TYPE);
    try {
      await clipboard.write([new Item(items)]);
      return true;
    } catch {
      // Fall through to plain text.
    }
  }
  try {
    if (clipboard?.writeText) {
      await clipboard.writeText(payload.text);
      return true;
    }
  } catch {
    // Fall through to the adapter.
  }
  const host = adapter as TextClipboardAdapter | null;
  if (host && typeof host.clipboardWriteText === 'function') {
    try {
      await host.clipboardWriteText(payload.text);
      return true;
    } catch {
      return false;
    }
  }
  return false;
}

export async function readClipboard(win: Window, adapter: unknown): Promise<ClipboardRead | null> {
  const clipboard = win.navigator.clipboard;
  if (clipboard?.read) {
    try {
      const items = await clipboard.read();
      const out: ClipboardRead = { text: '', html: '', office: '', rich: true };
      for (const item of items) {
        const take = async (type: string): Promise<string> => (item.types.includes(type) ? await (await item.getType(type)).text() : '');
        out.text ||= await take('text/plain');
        out.html ||= await take('text/html');
        out.office ||= (await take(WEB_OFFICE_TYPE)) || (await take(OFFICE_TYPE));
      }
      return out;
    } catch {
      // Fall through to plain text.
    }
  }
  try {
    if (clipboard?.readText) return { text: await clipboard.readText(), html: '', office: '', rich: false };
  } catch {
    // Fall through to the adapter.
  }
  const host = adapter as TextClipboardAdapter | null;
  if (host && typeof host.clipboardReadText === 'function') {
    try {
      return { text: String((await host.clipboardReadText()) ?? ''), html: '', office: '', rich: false };
    } catch {
      return null;
    }
  }
  return null;
}
