// What the page address and the file events tell the help panel.
import type { FileInfo } from '../../../help/practice-book';

// Research studies and activities run without help, unless an administrator runs the activity.
export function helpEnabled(query: URLSearchParams): boolean {
  if (query.get('orvResearch') === '1') return false;
  const activity = query.get('activity') === '1' || query.has('activityConfig') || query.get('activityDraft') === '1';
  return !activity || query.get('activityAdmin') === '1';
}

const record = (value: unknown): Record<string, unknown> => (value && typeof value === 'object' ? (value as Record<string, unknown>) : {});

// What a save or open result, or the evidence dialog, says about the signed file.
export function fileInfoOf(detail: unknown): FileInfo {
  const d = record(detail);
  const manifest = record(d['manifest']);
  const verification = record(d['verification']);
  const owner = record(record(d['authorship'])['studentOwner'] ?? verification['studentOwner']);
  const fullName = typeof owner['fullName'] === 'string' ? owner['fullName'] : [owner['firstName'], owner['lastName']].filter((p) => typeof p === 'string' && p).join(' ');
  const signed = typeof d['signed'] === 'boolean' ? d['signed'] : verification['status'] === 'verified' && fullName.trim() !== '';
  return {
    projectId: String(d['projectId'] ?? manifest['projectId'] ?? ''),
    contentSha256: String(d['contentSha256'] ?? manifest['contentSha256'] ?? verification['contentSha256'] ?? ''),
    signed,
    ...(typeof d['dirty'] === 'boolean' ? { dirty: d['dirty'] } : {}),
  };
}
