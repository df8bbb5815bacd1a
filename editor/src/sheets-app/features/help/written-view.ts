// Written help: the searchable topic index and one topic's article. Every text goes into text
// nodes; topic texts are content, never markup.
import { courseById, type Cell } from '../../../help/courses';
import { WRITTEN_GROUPS, type HelpLocale, type TopicId } from '../../../help/content/locale';
import { flattenTexts, foldText, matchesQuery, queryWords } from '../../../help/search';
import { formatA1 } from '../../../activity/validation/a1';

export interface WrittenState {
  topic: TopicId | '';
  query: string;
  scroll: number;
}

function el<K extends keyof HTMLElementTagNameMap>(doc: Document, tag: K, className = '', text?: string): HTMLElementTagNameMap[K] {
  const node = doc.createElement(tag);
  if (className) node.className = className;
  if (text !== undefined) node.textContent = text;
  return node;
}

export const paragraphsOf = (text: string): string[] =>
  text
    .split(/\n\s*\n/)
    .map((p) => p.trim())
    .filter((p) => p !== '');

// The folded text a query is matched against: group heading, title, paragraphs, note, and the
// written example or else the practice copy.
export function searchableText(locale: HelpLocale, group: string, id: TopicId): string {
  const [title, paragraphs, practice] = locale.topics[id];
  const example = (locale.writtenExamples as Readonly<Record<string, unknown>>)[id] ?? practice ?? [];
  return foldText([group, title, ...flattenTexts(paragraphs), locale.writtenNotes[id], ...flattenTexts(example)].join(' '));
}

export function listedTopics(locale: HelpLocale, query: string): { group: string; topics: TopicId[] }[] {
  const words = queryWords(query);
  const out: { group: string; topics: TopicId[] }[] = [];
  for (const group of WRITTEN_GROUPS) {
    const label = locale.writtenGroupLabels[group.key];
    const topics = group.topics.filter((id) => matchesQuery(words, searchableText(locale, label, id)));
    if (topics.length > 0) out.push({ group: label, topics });
  }
  return out;
}

export interface WrittenCallbacks {
  openTopic(id: TopicId, scroll: number): void;
  backToIndex(): void;
}

export function renderIndex(doc: Document, body: HTMLElement, locale: HelpLocale, state: WrittenState, on: WrittenCallbacks): void {
  body.append(el(doc, 'p', 'sheets-help-intro', locale.ui.topicIntro));
  const search = el(doc, 'input', 'sheets-help-search');
  search.type = 'search';
  search.placeholder = locale.ui.search;
  search.setAttribute('aria-label', locale.ui.search);
  search.value = state.query;
  const status = el(doc, 'p', 'sheets-help-search-status');
  status.setAttribute('role', 'status');
  status.setAttribute('aria-live', 'polite');
  const list = el(doc, 'div', 'sheets-help-topics');
  list.setAttribute('role', 'list');
  list.setAttribute('aria-label', locale.ui.chooseTopic);
  const fill = (): void => {
    list.replaceChildren();
    const groups = listedTopics(locale, state.query);
    status.textContent = groups.length === 0 ? locale.ui.empty : '';
    for (const { group, topics } of groups) {
      const section = el(doc, 'section', 'sheets-help-group');
      section.setAttribute('role', 'listitem');
      section.append(el(doc, 'h3', 'sheets-help-group-title', group));
      for (const id of topics) {
        const button = el(doc, 'button', 'sheets-help-topic');
        button.type = 'button';
        button.dataset['helpTopic'] = id;
        button.append(el(doc, 'span', 'sheets-help-topic-title', locale.topics[id][0]));
        const chevron = el(doc, 'span', 'sheets-help-chevron');
        chevron.dataset['lucide'] = 'chevron-right';
        button.append(chevron);
        button.addEventListener('click', () => on.openTopic(id, body.scrollTop));
        section.append(button);
      }
      list.append(section);
    }
  };
  search.addEventListener('input', () => {
    state.query = search.value;
    fill();
  });
  body.append(search, status, list);
  fill();
}

function exampleRows(cells: readonly Cell[], text: readonly Cell[]): { cell: Cell; asText: boolean }[] {
  return [...cells.map((cell) => ({ cell, asText: false })), ...text.map((cell) => ({ cell, asText: true }))].sort(
    (a, b) => a.cell[0] - b.cell[0] || a.cell[1] - b.cell[1],
  );
}

function exampleTable(doc: Document, locale: HelpLocale, caption: string, rows: { cell: Cell; asText: boolean }[]): HTMLTableElement {
  const table = el(doc, 'table', 'sheets-help-example-table');
  table.append(el(doc, 'caption', '', caption));
  const head = el(doc, 'tr');
  head.append(el(doc, 'th', '', locale.ui.exampleCell), el(doc, 'th', '', locale.ui.exampleValue));
  table.append(head);
  for (const { cell, asText } of rows) {
    const tr = el(doc, 'tr');
    const value = String(cell[2]);
    tr.append(el(doc, 'td', '', formatA1(cell[0], cell[1])), el(doc, 'td', '', asText ? `${value} (${locale.ui.exampleAsText})` : value));
    table.append(tr);
  }
  return table;
}

function exampleData(doc: Document, locale: HelpLocale, id: TopicId): HTMLElement | null {
  const course = courseById(id);
  if (!course || (course.cells.length === 0 && !course.textCells?.length)) return null;
  const details = el(doc, 'details', 'sheets-help-example-data');
  details.append(el(doc, 'summary', '', locale.ui.exampleData), el(doc, 'p', '', locale.ui.exampleDataIntro));
  if (course.sheets?.length) details.append(el(doc, 'p', '', locale.ui.exampleExtraSheets));
  details.append(exampleTable(doc, locale, locale.ui.exampleSheet, exampleRows(course.cells, course.textCells ?? [])));
  for (const sheet of course.sheets ?? []) details.append(exampleTable(doc, locale, sheet.name, exampleRows(sheet.cells, [])));
  return details;
}

export function renderArticle(doc: Document, body: HTMLElement, locale: HelpLocale, id: TopicId, on: WrittenCallbacks): HTMLElement {
  const [title, paragraphs, practice] = locale.topics[id];
  const back = el(doc, 'button', 'sheets-help-back');
  back.type = 'button';
  const arrow = el(doc, 'span');
  arrow.dataset['lucide'] = 'arrow-left';
  back.append(arrow, el(doc, 'span', '', locale.ui.allTopics));
  back.addEventListener('click', () => on.backToIndex());
  const heading = el(doc, 'h3', 'sheets-help-article-title', title);
  heading.tabIndex = -1;
  body.append(back, heading);
  for (const p of paragraphs) body.append(el(doc, 'p', '', p));
  if (practice) body.append(el(doc, 'p', '', practice[0][1]));
  const written = (locale.writtenExamples as Readonly<Record<string, readonly (readonly [string, string, string])[]>>)[id];
  const example: readonly (readonly [string, string, string])[] = written ?? (practice ? (practice.slice(1) as (readonly [string, string, string])[]) : []);
  if (example.length > 0) {
    body.append(el(doc, 'h4', 'sheets-help-example-title', locale.ui.workedExample));
    const data = exampleData(doc, locale, id);
    if (data) body.append(data);
    const list = el(doc, 'ol', 'sheets-help-steps');
    for (const [stepTitle, instructions, detail] of example) {
      const item = el(doc, 'li');
      item.append(el(doc, 'strong', '', stepTitle));
      for (const p of paragraphsOf(instructions)) item.append(el(doc, 'p', '', p));
      if (detail) item.append(el(doc, 'p', 'sheets-help-detail', detail));
      list.append(item);
    }
    body.append(list);
  }
  const note = el(doc, 'aside', 'sheets-help-note');
  note.append(el(doc, 'h4', '', locale.ui.tip), el(doc, 'p', '', locale.writtenNotes[id]));
  body.append(note);
  return heading;
}
