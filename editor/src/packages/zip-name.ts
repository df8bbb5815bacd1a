// Entry names are normalised before use so that no name can reach outside the package.

export function normalizeName(name: string): string {
  const slashed = String(name).replace(/\\/g, '/').replace(/^\/+/, '');
  if (slashed === '' || slashed.includes('\0')) throw new Error('Invalid package entry name.');
  const segments: string[] = [];
  for (const segment of slashed.split('/')) {
    if (segment === '' || segment === '.') continue;
    if (segment === '..') throw new Error('Unsafe package entry path.');
    segments.push(segment);
  }
  if (segments.length === 0) throw new Error('Invalid package entry name.');
  return segments.join('/');
}
