// Identifiers that enter storage keys and file names: anything outside A-Z a-z 0-9 . _ - becomes
// "-", cut to 96 characters.
export function safeId(value) {
  if (value === undefined || value === null) return '';
  return String(value)
    .replace(/[^A-Za-z0-9._-]/g, '-')
    .slice(0, 96);
}

export function sessionKey(studyId, participantId) {
  return `${safeId(studyId)}::${safeId(participantId)}`;
}

export function cutText(value, max) {
  if (value === undefined || value === null) return '';
  return String(value).slice(0, max);
}
