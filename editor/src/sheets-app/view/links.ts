// Cell links come from stored files and can carry any text; only web and mail links with a
// host are ever followed, and the check is made at the moment of following.

const MAX_LINK = 2048;

// The link to open, normalised, or null when it must not be followed.
export function followableLink(raw: string): string | null {
  if (typeof raw !== 'string') return null;
  const text = raw.trim();
  if (text === '' || text.length > MAX_LINK) return null;
  // Control characters and white space inside a link are how schemes get smuggled past checks.
  if (/[\u0000-\u0020\u007f-\u009f]/.test(text)) return null;
  let url: URL;
  try {
    url = new URL(text);
  } catch {
    return null;
  }
  if (url.protocol === 'http:' || url.protocol === 'https:') {
    if (url.hostname === '' || url.username !== '' || url.password !== '') return null;
    return url.href;
  }
  if (url.protocol === 'mailto:') {
    let address = '';
    try {
      address = decodeURIComponent(url.pathname.split(',')[0] ?? '');
    } catch {
      return null;
    }
    const at = address.lastIndexOf('@');
    const host = at > 0 ? address.slice(at + 1) : '';
    if (!/^[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?(?:\.[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?)+$/.test(host)) return null;
    return url.href;
  }
  return null;
}

// Whether the pointer shows a hand over a cell with this link.
export function looksLikeLink(raw: string): boolean {
  return /^(?:https?:\/\/|mailto:)/i.test(raw.trim());
}
