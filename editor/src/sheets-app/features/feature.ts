// What a tool family plugs into the editor: ribbon actions and an install step that may wire
// keys, panels or grid overlays. Families live in folders of their own and are listed once in
// features/index.ts; the shell knows nothing else about them.
import type { GridView } from '../grid/grid-view';
import type { ShellHooks } from '../hooks';
import type { SheetsAdapter } from '../platform/adapter';
import type { SheetsCommand } from '../session/command-types';
import type { DispatchResult, DocumentSession } from '../session/session';

export interface SheetsApp {
  readonly win: Window;
  readonly doc: Document;
  readonly session: DocumentSession;
  // Dispatches a command and shows its refusal as a toast.
  dispatch(command: SheetsCommand): DispatchResult;
  toast(message: string, kind?: 'info' | 'error'): void;
  readonly grid: GridView | null;
  readonly adapter: SheetsAdapter | null;
  readonly storage: Storage | null;
  readonly hooks: ShellHooks;
  readonly desktop: boolean;
}

export type RibbonTabId = 'file' | 'home' | 'insert' | 'pageLayout' | 'formulas' | 'data' | 'review' | 'view' | 'draw' | 'help' | 'activity';

// One entry of a ribbon menu or split button.
export interface RibbonMenuItem {
  readonly id: string;
  readonly textKey: string;
  readonly fallback: string;
  readonly icon?: string;
  run(app: SheetsApp): void;
  enabled?(app: SheetsApp): boolean;
  checked?(app: SheetsApp): boolean;
}

export interface RibbonAction {
  // Unique across families, kebab-case ("sort-ascending").
  readonly id: string;
  readonly tab: RibbonTabId;
  // Group within the tab ("sort-filter"); actions of one group sit together.
  readonly group: string;
  readonly textKey: string;
  readonly fallback: string;
  readonly icon?: string;
  run(app: SheetsApp, anchor: HTMLElement | null): void;
  // Recomputed on selection change and after every change, never per frame.
  enabled?(app: SheetsApp): boolean;
  pressed?(app: SheetsApp): boolean | 'mixed';
  // Optional presentation. A plain button by default; "small" buttons stack in a column and
  // show their caption as tooltip only when `iconOnly`.
  readonly size?: 'large' | 'small';
  readonly iconOnly?: boolean;
  // "menu" opens `menu` instead of running; "split" runs on its face and opens `menu` on its
  // arrow.
  readonly kind?: 'button' | 'menu' | 'split';
  menu?(app: SheetsApp): readonly RibbonMenuItem[];
  // A control of the family's own (a field, a picker); `sync` keeps it current and runs again
  // after a language change.
  render?(app: SheetsApp): HTMLElement;
  sync?(app: SheetsApp, element: HTMLElement): void;
  // The caption of the action's group, named by the group's first action that gives one.
  readonly groupTextKey?: string;
  readonly groupFallback?: string;
  // Starts the second row of a group laid out in two rows (the font group: family and size
  // above, the toggles below). Groups without it stack small commands two to a column.
  readonly breakBefore?: boolean;
  // A key combination shown in the tooltip ("Ctrl+B").
  readonly shortcut?: string;
}

export interface Feature {
  readonly id: string;
  readonly actions?: readonly RibbonAction[];
  install?(app: SheetsApp): void;
}
