// Cell hyperlink addresses: web and mail addresses with a host, and places in this workbook
// ("#Sheet1!B3", "#'Marks 2024'!A1"). The same check runs when a link is set and when it is
// followed, since a stored file may carry anything.
import { followableLink } from '../../view/links';
import { MAX_COLS, MAX_ROWS } from '../../../engine/workbook-model';

// The address to store, or null when it is not a valid web or mail address.
export function hyperlinkAddress(raw: string): string | null {
  const text = typeof raw === 'string' ? raw.trim() : '';
  if (/^mailto:/i.test(text)) {
    let recipient = '';
    try {
      recipient = decodeURIComponent(text.slice(7).split('?')[0] ?? '');
    } catch {
      return null;
    }
    // One recipient with exactly one "@", nothing that could start a new header line.
    if (/[\r\n]/.test(text) || /[\r\n]/.test(recipient) || recipient.split('@').length !== 2) return null;
  }
  // "https:///x" would be read as the host "x": a host must follow the slashes directly.
  if (/^https?:/i.test(text) && !/^https?:\/\/[^/\\?#@\s]/i.test(text)) return null;
  return followableLink(text) ? text : null;
}

export interface Place {
  sheet: string;
  row: number;
  col: number;
}

// "Sheet1!B3" or "'Sheet name'!B3" (quotes doubled inside), without the leading "#".
export function parsePlace(text: string): Place | null {
  const match = /^(?:'((?:[^']|'')+)'|([^'!]+))!\$?([A-Za-z]{1,3})\$?(\d{1,7})$/.exec(text.trim());
  if (!match) return null;
  const sheet = match[1] !== undefined ? match[1].replace(/''/g, "'") : (match[2] ?? '');
  const letters = (match[3] ?? '').toUpperCase();
  let col = 0;
  for (const ch of letters) col = col * 26 + (ch.charCodeAt(0) - 64);
  const row = Number(match[4]) - 1;
  if (col < 1 || col > MAX_COLS || row < 0 || row >= MAX_ROWS) return null;
  return { sheet, row, col: col - 1 };
}

export function placeLink(sheetName: string, ref: string): string {
  const plain = /^[A-Za-z_][A-Za-z0-9_.]*$/.test(sheetName);
  return `#${plain ? sheetName : `'${sheetName.replace(/'/g, "''")}'`}!${ref}`;
}
