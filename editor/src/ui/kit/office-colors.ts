// The kit's names for the colour model's tables.
import { STANDARD, themeColumns } from '../colors/colors';

export const OFFICE_STANDARD_COLORS = STANDARD;

export function officeThemeColorColumns(basesOrAccent?: readonly string[] | string | null): string[][] {
  return themeColumns(basesOrAccent);
}
