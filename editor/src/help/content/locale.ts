// The shape of one language's help texts, and the topic catalogue they follow.
export const COURSE_IDS = [
  'entry',
  'formulas',
  'formatting',
  'chart',
  'pivot',
  'conditional',
  'sorting',
  'filtering',
  'validation',
  'goalSeek',
  'solver',
  'dataTable',
  'scenario',
  'references',
  'conditionalFormulas',
  'lookup',
  'formulaErrors',
  'authorship',
] as const;
export type CourseId = (typeof COURSE_IDS)[number];

export const WRITTEN_ONLY = ['view', 'analysis', 'files', 'printing', 'review'] as const;
export type WrittenOnlyId = (typeof WRITTEN_ONLY)[number];
export type TopicId = CourseId | WrittenOnlyId;

export const WRITTEN_GROUPS: readonly { readonly key: WrittenGroupKey; readonly topics: readonly TopicId[] }[] = [
  { key: 'start', topics: ['entry', 'formatting', 'view'] },
  { key: 'calculations', topics: ['formulas', 'references', 'conditionalFormulas', 'lookup', 'formulaErrors'] },
  { key: 'dataTools', topics: ['sorting', 'filtering', 'conditional', 'validation'] },
  { key: 'analyse', topics: ['analysis', 'chart', 'pivot', 'goalSeek', 'dataTable', 'scenario', 'solver'] },
  { key: 'finish', topics: ['files', 'authorship', 'printing', 'review'] },
];
export type WrittenGroupKey = 'start' | 'calculations' | 'dataTools' | 'analyse' | 'finish';

export const GUIDE_MENUS: readonly { readonly key: CategoryKey; readonly guides: readonly CourseId[] }[] = [
  { key: 'basics', guides: ['entry', 'formatting', 'authorship'] },
  { key: 'formulas', guides: ['formulas', 'references', 'conditionalFormulas', 'lookup', 'formulaErrors'] },
  { key: 'data', guides: ['conditional', 'sorting', 'filtering', 'validation'] },
  { key: 'analysis', guides: ['chart', 'pivot', 'goalSeek', 'solver', 'dataTable', 'scenario'] },
];
export type CategoryKey = 'basics' | 'formulas' | 'data' | 'analysis';

export const UI_KEYS = [
  'exampleData',
  'exampleDataIntro',
  'exampleAsText',
  'exampleSheet',
  'exampleExtraSheets',
  'exampleCell',
  'exampleValue',
  'topicIntro',
  'allTopics',
  'workedExample',
  'tip',
  'written',
  'search',
  'empty',
  'practiceBook',
  'back',
  'next',
  'locate',
  'check',
  'hint',
  'correct',
  'completed',
  'close',
  'chooseTopic',
  'practiceError',
  'returnSheet',
  'move',
] as const;
export type UiKey = (typeof UI_KEYS)[number];

export const FEEDBACK_KEYS = [
  'saveSigned',
  'reopenSigned',
  'reviewSigned',
  'needSelection',
  'range',
  'builder',
  'needRows',
  'needColumns',
  'needValues',
  'needOutput',
  'needTotals',
] as const;
export type FeedbackKey = (typeof FEEDBACK_KEYS)[number];

// Practice copy: the overview [title, text], then per step [title, instructions, hint];
// instructions hold paragraphs separated by one blank line.
export type PracticeCopy = readonly [readonly [string, string], ...(readonly [string, string, string])[]];

export type Topic = readonly [title: string, paragraphs: readonly string[], practice?: PracticeCopy];

export interface HelpLocale {
  readonly categories: Readonly<Record<CategoryKey, string>>;
  readonly guideLabels: Readonly<Record<CourseId, string>>;
  readonly topics: Readonly<Record<TopicId, Topic>>;
  readonly writtenGroupLabels: Readonly<Record<WrittenGroupKey, string>>;
  readonly writtenNotes: Readonly<Record<TopicId, string>>;
  readonly writtenExamples: Readonly<Record<WrittenOnlyId, readonly (readonly [string, string, string])[]>>;
  readonly recaps: Readonly<Record<CourseId, string>>;
  readonly ui: Readonly<Record<UiKey, string>>;
  readonly stepFeedback: Readonly<Record<FeedbackKey, string>>;
}
