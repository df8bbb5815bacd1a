// Limits of the editor's package component; the host checks its own, smaller ones.

export const VERSION = '0.1.0';
export const MAX_ENTRIES = 20000;
export const MAX_ENTRY = 128 * 1024 * 1024;
export const MAX_TOTAL = 256 * 1024 * 1024;

export const MIME = Object.freeze({
  odt: 'application/vnd.oasis.opendocument.text',
  ods: 'application/vnd.oasis.opendocument.spreadsheet',
  odp: 'application/vnd.oasis.opendocument.presentation',
  odg: 'application/vnd.oasis.opendocument.graphics',
  docx: 'application/vnd.openxmlformats-officedocument.wordprocessingml.document',
  xlsx: 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet',
  pptx: 'application/vnd.openxmlformats-officedocument.presentationml.presentation',
});

export type MimeKey = keyof typeof MIME;
