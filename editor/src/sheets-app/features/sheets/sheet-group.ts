// Which sheets are grouped for common editing, and how tab clicks change that. The group always
// holds the active sheet and never a hidden one; the anchor is where Shift selection starts.
export interface SheetGroup {
  members: string[];
  anchor: string | null;
}

export interface TabClick {
  shift: boolean;
  ctrl: boolean;
}

export function singleGroup(active: string): SheetGroup {
  return { members: [active], anchor: active };
}

// The group and the active sheet after a click on a tab; `visible` is in tab order.
export function clickTab(group: SheetGroup, visible: readonly string[], active: string, clicked: string, click: TabClick): { group: SheetGroup; active: string } {
  if (!visible.includes(clicked)) return { group, active };
  if (click.shift) {
    const from = visible.indexOf(group.anchor && visible.includes(group.anchor) ? group.anchor : active);
    const to = visible.indexOf(clicked);
    const members = visible.slice(Math.min(from, to), Math.max(from, to) + 1);
    return { group: { members, anchor: group.anchor ?? active }, active: clicked };
  }
  if (click.ctrl) {
    const members = group.members.filter((id) => visible.includes(id));
    if (!members.includes(active)) members.push(active);
    if (clicked === active) return { group: { members, anchor: clicked }, active };
    if (members.includes(clicked)) {
      return { group: { members: visible.filter((id) => id !== clicked && members.includes(id)), anchor: clicked }, active };
    }
    // A sheet joining the group becomes the active one; the group stays.
    return { group: { members: visible.filter((id) => id === clicked || members.includes(id)), anchor: clicked }, active: clicked };
  }
  return { group: singleGroup(clicked), active: clicked };
}

// The group kept valid after the workbook changed: members that still exist and show, with the
// active sheet always among them.
export function settleGroup(group: SheetGroup, visible: readonly string[], active: string): SheetGroup {
  const members = visible.filter((id) => id === active || group.members.includes(id));
  if (!members.includes(active)) members.push(active);
  return { members, anchor: group.anchor && visible.includes(group.anchor) ? group.anchor : active };
}

// Where a dragged tab lands: the insertion point counts positions in the full sheet list before
// the dragged sheet is taken out; the answer is its index afterwards.
export function dropIndex(order: readonly string[], dragged: string, before: number): number {
  const from = order.indexOf(dragged);
  const target = Math.max(0, Math.min(order.length, before));
  return target > from ? target - 1 : target;
}

const FORBIDDEN = /[\\/?*[\]:]/;

// A sheet name typed by the user: refused when empty, too long, holding \ / ? * [ ] : or equal
// (without regard to case) to another sheet's name.
export function sheetNameProblem(name: string, others: readonly string[]): 'empty' | 'characters' | 'duplicate' | null {
  const trimmed = name.trim();
  if (!trimmed) return 'empty';
  if (FORBIDDEN.test(trimmed) || trimmed.length > 31) return 'characters';
  const lower = trimmed.toLocaleLowerCase();
  if (others.some((other) => other.toLocaleLowerCase() === lower)) return 'duplicate';
  return null;
}
