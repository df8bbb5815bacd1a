// CSV with every field quoted, doubled quotes inside, LF line ends.
export function csvField(value) {
  const text = value === undefined || value === null ? '' : String(value);
  return `"${text.replace(/"/g, '""')}"`;
}

export function csvLine(fields) {
  return fields.map(csvField).join(',');
}

// Rows as records: the columns are the union of every row's keys in first-seen order.
export function csvFromRecords(rows, fixedColumns = []) {
  const columns = [...fixedColumns];
  const seen = new Set(columns);
  for (const row of rows) {
    for (const key of Object.keys(row)) {
      if (!seen.has(key)) {
        seen.add(key);
        columns.push(key);
      }
    }
  }
  const lines = [csvLine(columns)];
  for (const row of rows) lines.push(csvLine(columns.map((c) => row[c])));
  return `${lines.join('\n')}\n`;
}

// Standard quoting, doubled quotes inside quoted fields, CR LF or LF line ends.
export function parseCsv(text) {
  const rows = [];
  let row = [];
  let field = '';
  let quoted = false;
  let i = 0;
  const src = text.charCodeAt(0) === 0xfeff ? text.slice(1) : text;
  while (i < src.length) {
    const ch = src[i];
    if (quoted) {
      if (ch === '"') {
        if (src[i + 1] === '"') {
          field += '"';
          i += 2;
          continue;
        }
        quoted = false;
        i += 1;
        continue;
      }
      field += ch;
      i += 1;
      continue;
    }
    if (ch === '"') {
      quoted = true;
    } else if (ch === ',') {
      row.push(field);
      field = '';
    } else if (ch === '\n' || ch === '\r') {
      row.push(field);
      rows.push(row);
      row = [];
      field = '';
      if (ch === '\r' && src[i + 1] === '\n') i += 1;
    } else {
      field += ch;
    }
    i += 1;
  }
  if (field !== '' || row.length > 0) {
    row.push(field);
    rows.push(row);
  }
  return rows;
}

// Records keyed by the header row; rows whose fields are all empty are dropped.
export function csvRecords(text) {
  const rows = parseCsv(text);
  if (rows.length === 0) return [];
  const header = rows[0].map((h) => h.trim());
  const out = [];
  for (const row of rows.slice(1)) {
    if (row.every((f) => f.trim() === '')) continue;
    const rec = {};
    header.forEach((h, idx) => {
      rec[h] = row[idx] ?? '';
    });
    out.push(rec);
  }
  return out;
}
