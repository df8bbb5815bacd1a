// Header and footer texts with their codes: &P page, &N pages, &A sheet, &F title, &Z path,
// &D date, &T time, && a literal "&"; &B &I &U &E &S &X &Y toggle formatting, &K + six hex
// digits sets the colour, &"Font,Style" the font, & + 1..3 digits the size in points; &G (a
// picture) is dropped and any other "&" stays as text. Codes are case-insensitive.

export interface HeaderContext {
  page: number;
  pages: number;
  sheet: string;
  title: string;
  path: string;
  now: Date;
}

export interface TextRun {
  text: string;
  bold: boolean;
  italic: boolean;
  underline: boolean;
  doubleUnderline: boolean;
  strike: boolean;
  superscript: boolean;
  subscript: boolean;
  color: string; // '' or #rrggbb
  font: string; // '' or a family name made of safe characters
  size: number; // points; 0 = the default
}

const two = (n: number): string => String(n).padStart(2, '0');

export function dateText(now: Date): string {
  return `${two(now.getDate())}.${two(now.getMonth() + 1)}.${now.getFullYear()}`;
}

export function timeText(now: Date): string {
  return `${two(now.getHours())}:${two(now.getMinutes())}`;
}

// A font name keeps letters, digits, spaces and hyphens only: it ends up inside a style value.
function safeFont(name: string): string {
  return name.replace(/[^\p{L}\p{N} \-]/gu, '').trim().slice(0, 64);
}

export function headerRuns(source: string, context: HeaderContext): TextRun[] {
  const runs: TextRun[] = [];
  const state: TextRun = {
    text: '',
    bold: false,
    italic: false,
    underline: false,
    doubleUnderline: false,
    strike: false,
    superscript: false,
    subscript: false,
    color: '',
    font: '',
    size: 0,
  };
  let text = '';
  const flush = (): void => {
    if (text) runs.push({ ...state, text });
    text = '';
  };
  const text255 = source.slice(0, 255);
  let i = 0;
  while (i < text255.length) {
    const ch = text255[i] ?? '';
    if (ch !== '&') {
      text += ch;
      i += 1;
      continue;
    }
    const next = text255[i + 1] ?? '';
    const code = next.toUpperCase();
    const toggle = (change: () => void): void => {
      flush();
      change();
      i += 2;
    };
    switch (code) {
      case '&':
        text += '&';
        i += 2;
        continue;
      case 'P':
        text += String(context.page);
        i += 2;
        continue;
      case 'N':
        text += String(context.pages);
        i += 2;
        continue;
      case 'A':
        text += context.sheet;
        i += 2;
        continue;
      case 'F':
        text += context.title || 'Book1';
        i += 2;
        continue;
      case 'Z':
        text += context.path || context.title || 'Book1';
        i += 2;
        continue;
      case 'D':
        text += dateText(context.now);
        i += 2;
        continue;
      case 'T':
        text += timeText(context.now);
        i += 2;
        continue;
      case 'G':
        i += 2;
        continue;
      case 'B':
        toggle(() => (state.bold = !state.bold));
        continue;
      case 'I':
        toggle(() => (state.italic = !state.italic));
        continue;
      case 'U':
        toggle(() => (state.underline = !state.underline));
        continue;
      case 'E':
        toggle(() => (state.doubleUnderline = !state.doubleUnderline));
        continue;
      case 'S':
        toggle(() => (state.strike = !state.strike));
        continue;
      case 'X':
        toggle(() => {
          state.superscript = !state.superscript;
          if (state.superscript) state.subscript = false;
        });
        continue;
      case 'Y':
        toggle(() => {
          state.subscript = !state.subscript;
          if (state.subscript) state.superscript = false;
        });
        continue;
      case 'K': {
        const hex = text255.slice(i + 2, i + 8);
        if (/^[0-9a-f]{6}$/i.test(hex)) {
          flush();
          state.color = `#${hex.toLowerCase()}`;
          i += 8;
          continue;
        }
        break;
      }
      case '"': {
        const end = text255.indexOf('"', i + 2);
        if (end > i + 1) {
          flush();
          const [family = '', style = ''] = text255.slice(i + 2, end).split(',');
          const words = style.toLowerCase();
          state.font = family.trim() === '-' ? '' : safeFont(family);
          state.bold = /\bbold\b/.test(words);
          state.italic = /\b(italic|oblique)\b/.test(words);
          i = end + 1;
          continue;
        }
        break;
      }
      default: {
        const digits = /^\d{1,3}/.exec(text255.slice(i + 1))?.[0];
        if (digits) {
          flush();
          state.size = Math.min(72, Math.max(5, Number(digits)));
          i += 1 + digits.length;
          continue;
        }
      }
    }
    // Not a code: the "&" is kept as text.
    text += '&';
    i += 1;
  }
  flush();
  return runs;
}

// The plain text a header shows (tests and accessible names).
export function headerText(source: string, context: HeaderContext): string {
  return headerRuns(source, context)
    .map((r) => r.text)
    .join('');
}
