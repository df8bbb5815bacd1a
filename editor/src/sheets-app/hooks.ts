// Places where components of later work plug into the shell. Each is empty until its component
// arrives, and the shell then behaves as if the feature did not exist (no button, no menu entry).
import type { ReplaceDecision } from './platform/adapter';

export interface ShellHooks {
  // The settings component's unsaved-changes dialog.
  unsavedChangesDialog?: () => Promise<ReplaceDecision>;
  // The student-owner prompt; resolves the owner, or null when the user cancels.
  requestStudentOwner?: () => Promise<unknown>;
  // Asked when the workbook's signing key is not on this computer: keep the work as a new workbook?
  foreignSignerDialog?: () => Promise<'save-new' | 'cancel'>;
  // The help panel hears about files saved and reopened.
  helpFileEvent?: (event: 'saved' | 'reopened' | 'reviewed', detail: unknown) => void;
  // The chart dialog, the widget-kit pickers and the settings dialog open from ribbon commands.
  openChartDialog?: () => void;
  openSettingsDialog?: () => void;
  openPicker?: (kind: string, anchor: HTMLElement) => void;
  // The CSV export dialog; it calls `run` with the chosen separator and byte-order mark.
  csvExportDialog?: (run: (choices: { delimiter: string; bom: boolean }) => Promise<boolean>) => void;
  // Native menu commands served by later parts (clipboard, find, print, help, about).
  menuCommand?: (name: string) => boolean;
  // Recomputes the ribbon's enabled and pressed states (a view selection of its own changed).
  refreshRibbon?: () => void;
  // A text frame being edited takes the Home tab's text formatting for its selected text;
  // true when it did, so the cells are left alone.
  formatEditedText?: (patch: Record<string, unknown>) => boolean;
  // The help panel hears about analysis runs (goal seek, data tables, scenarios, solver), so a
  // guide step can check that the tool ran with the expected settings.
  helpAnalysisEvent?: (kind: string, result: Record<string, unknown>) => void;
  // The open pivot dialog's source and field lists, for the pivot guide; null when closed.
  helpPivotBuilder?: () => { sourceSheetId: string; sourceRange: { minRow: number; maxRow: number; minCol: number; maxCol: number }; rows: number[]; columns: number[]; values: { field: number; aggregate: string }[] } | null;
}

export const shellHooks: ShellHooks = {};
