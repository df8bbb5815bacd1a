// Shallow readers for the manifest files of OpenDocument and Office Open XML packages: start tags
// and their quoted attributes only, with the five predefined entities decoded.

const ENTITIES: Readonly<Record<string, string>> = { lt: '<', gt: '>', amp: '&', quot: '"', apos: "'" };

function decodeEntities(text: string): string {
  return text.replace(/&(lt|gt|amp|quot|apos);/g, (_, name: string) => ENTITIES[name] ?? '');
}

function startTags(xml: string, element: string): Map<string, string>[] {
  const escaped = element.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
  const tag = new RegExp(`<${escaped}(?=[\\s/>])([^>]*)>`, 'g');
  const found: Map<string, string>[] = [];
  for (const match of xml.matchAll(tag)) {
    const attributes = new Map<string, string>();
    for (const attr of (match[1] ?? '').matchAll(/([^\s=/]+)\s*=\s*(?:"([^"]*)"|'([^']*)')/g)) {
      attributes.set(attr[1] ?? '', decodeEntities(attr[2] ?? attr[3] ?? ''));
    }
    found.push(attributes);
  }
  return found;
}

export function parseOdfManifest(xml: string): Map<string, string> {
  const result = new Map<string, string>();
  for (const attributes of startTags(xml, 'manifest:file-entry')) {
    const fullPath = attributes.get('manifest:full-path');
    if (fullPath === undefined) continue;
    result.set(fullPath.replace(/^\.\//, ''), attributes.get('manifest:media-type') ?? '');
  }
  return result;
}

export interface Relationship {
  readonly id: string;
  readonly type: string;
  readonly target: string;
  readonly targetMode: string;
  readonly sourcePart: string;
}

export function parseRelationships(xml: string, sourcePart: string): Relationship[] {
  const result: Relationship[] = [];
  for (const attributes of startTags(xml, 'Relationship')) {
    const id = attributes.get('Id');
    if (id === undefined || id === '') continue;
    result.push(
      Object.freeze({
        id,
        type: attributes.get('Type') ?? '',
        target: attributes.get('Target') ?? '',
        targetMode: attributes.get('TargetMode') ?? 'Internal',
        sourcePart,
      }),
    );
  }
  return result;
}

export interface ContentTypes {
  readonly defaults: Map<string, string>;
  readonly overrides: Map<string, string>;
}

export function parseContentTypes(xml: string): ContentTypes {
  const defaults = new Map<string, string>();
  const overrides = new Map<string, string>();
  for (const attributes of startTags(xml, 'Default')) {
    const extension = attributes.get('Extension');
    if (extension !== undefined) defaults.set(extension.toLowerCase(), attributes.get('ContentType') ?? '');
  }
  for (const attributes of startTags(xml, 'Override')) {
    const partName = attributes.get('PartName');
    if (partName !== undefined) overrides.set(partName.replace(/^\/+/, ''), attributes.get('ContentType') ?? '');
  }
  return { defaults, overrides };
}

function stripSlashes(part: string): string {
  return part.replace(/\\/g, '/').replace(/^\/+/, '');
}

export function relsPartFor(part: string): string {
  const name = stripSlashes(part);
  if (name === '') return '_rels/.rels';
  const cut = name.lastIndexOf('/');
  return `${name.slice(0, cut + 1)}_rels/${name.slice(cut + 1)}.rels`;
}

function joinSegments(base: string[], target: string): string {
  const out = [...base];
  for (const segment of target.split('/')) {
    if (segment === '' || segment === '.') continue;
    if (segment === '..') out.pop();
    else out.push(segment);
  }
  return out.join('/');
}

export function resolveTarget(sourcePart: string, target: string): string {
  if (/^[A-Za-z][A-Za-z0-9+.-]*:\/\//.test(target) || target.startsWith('#')) return target;
  if (target.startsWith('/')) return joinSegments([], target);
  const source = stripSlashes(sourcePart).split('/');
  source.pop();
  return joinSegments(source.filter((s) => s !== '' && s !== '.'), target);
}
