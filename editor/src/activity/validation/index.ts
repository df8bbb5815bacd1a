// The condition evaluator the activity runtime, the author and the study runtime share,
// published as TavroActivityValidation.
import { formatA1, parseA1, parseRange } from './a1';
import { equalValue, normalizeFormula } from './compare';
import { conditionCells, mutationRelevant, validateCondition } from './conditions';
import { authoringChecks, loadDefinition } from './definition';
import { canonicalStyleKey, canonicalStyleSpec, styleMatch } from './style-match';

export function createActivityValidation() {
  return {
    parseA1,
    formatA1,
    parseRange,
    normalizeFormula,
    equalValue,
    validateCondition,
    conditionCells,
    mutationRelevant,
    canonicalStyleKey,
    canonicalStyleSpec,
    styleMatch,
    loadDefinition,
    authoringChecks,
  };
}

export type ActivityValidation = ReturnType<typeof createActivityValidation>;
