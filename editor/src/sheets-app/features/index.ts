// Every tool family of the editor, in the order their ribbon groups appear.
import { autosumFeature } from './autosum/index';
import type { Feature } from './feature';
import { findFeature } from './find/index';
import { formattingFeature } from './formatting/index';
import { languageFeature } from './language/index';
import { namesFeature } from './names/index';
import { protectionFeature } from './protection/index';
import { reviewFeature } from './review/index';
import { viewFeature } from './view/index';

export const FEATURES: readonly Feature[] = [
  formattingFeature,
  autosumFeature,
  findFeature,
  namesFeature,
  reviewFeature,
  protectionFeature,
  viewFeature,
  languageFeature,
];
