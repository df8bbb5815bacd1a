// Help search: queries and topic texts are folded the same way, so "sestevanje" finds
// "seštevanje" and "dodaj" finds "đodaj"; every word of the query must occur, in any order.
export function foldText(text: string): string {
  return text
    .toLowerCase()
    .normalize('NFD')
    .replace(/\p{M}/gu, '')
    .replace(/đ/g, 'd');
}

export function queryWords(query: string): string[] {
  const folded = foldText(query).trim();
  return folded === '' ? [] : folded.split(/\s+/);
}

// Nested lists of strings (paragraphs, practice copy) flattened into one searchable text.
export function flattenTexts(value: unknown, out: string[] = []): string[] {
  if (typeof value === 'string') out.push(value);
  else if (Array.isArray(value)) for (const item of value) flattenTexts(item, out);
  return out;
}

export function matchesQuery(words: readonly string[], foldedText: string): boolean {
  return words.every((word) => foldedText.includes(word));
}
