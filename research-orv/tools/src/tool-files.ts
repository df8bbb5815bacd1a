// File helpers of the research tools: atomic writes, the ownership marker of generated
// folders, and listings that take regular files only.
import { randomBytes } from 'node:crypto';
import { closeSync, existsSync, fsyncSync, lstatSync, mkdirSync, openSync, readdirSync, renameSync, rmSync, statSync, writeSync } from 'node:fs';
import path from 'node:path';

export class ToolError extends Error {
  constructor(message: string, readonly status = 1) {
    super(message);
  }
}

export function writeFileAtomic(file: string, data: string | Uint8Array): void {
  mkdirSync(path.dirname(file), { recursive: true });
  const temp = `${file}.${randomBytes(6).toString('hex')}.tmp`;
  const fd = openSync(temp, 'w', 0o644);
  try {
    writeSync(fd, typeof data === 'string' ? Buffer.from(data, 'utf8') : data);
    fsyncSync(fd);
  } finally {
    closeSync(fd);
  }
  renameSync(temp, file);
}

export const MARKER = '.tavro-orv-generated';

// A generated folder is cleared only when it is missing, empty, or carries our marker, so a
// mistyped output path can never wipe someone's files.
export function clearGeneratedFolder(dir: string, tool: string): void {
  if (existsSync(dir)) {
    if (!lstatSync(dir).isDirectory()) throw new ToolError(`output_not_a_folder: ${dir}`);
    const entries = readdirSync(dir);
    if (entries.length > 0 && !entries.includes(MARKER)) {
      throw new ToolError(`refusing_to_clear_folder_not_created_by_tool: ${dir}`);
    }
    rmSync(dir, { recursive: true, force: true });
  }
  mkdirSync(dir, { recursive: true });
  writeFileAtomic(path.join(dir, MARKER), `${tool}\n`);
}

export function jsonFilesOf(dir: string): string[] {
  if (!existsSync(dir) || !statSync(dir).isDirectory()) return [];
  return readdirSync(dir)
    .filter((name) => name.endsWith('.json'))
    .filter((name) => lstatSync(path.join(dir, name)).isFile())
    .sort();
}
