// Charts and objects of a sheet share one stacking order by z (ties: charts first, then list
// order). Arranging moves the selected items within it and renumbers everything 1, 2, ….
export type ArrangeCommand = 'front' | 'forward' | 'backward' | 'back';

export interface Stacked {
  id: string;
  kind: 'chart' | 'object';
  z: number;
}

// Items in stacking order, bottom first.
export function stackOrder(items: readonly Stacked[]): Stacked[] {
  return items
    .map((item, index) => ({ item, index }))
    .sort((a, b) => a.item.z - b.item.z || (a.item.kind === b.item.kind ? a.index - b.index : a.item.kind === 'chart' ? -1 : 1))
    .map((entry) => entry.item);
}

// The new z of every item, or null when the command would change nothing.
export function arrange(items: readonly Stacked[], selected: ReadonlySet<string>, command: ArrangeCommand): Map<string, number> | null {
  const order = stackOrder(items);
  const picked = order.filter((item) => selected.has(item.id));
  if (picked.length === 0) return null;
  let next: Stacked[];
  if (command === 'front') next = [...order.filter((item) => !selected.has(item.id)), ...picked];
  else if (command === 'back') next = [...picked, ...order.filter((item) => !selected.has(item.id))];
  else {
    next = [...order];
    const up = command === 'forward';
    // Each selected item swaps with the next unselected one in the direction of travel;
    // walking from that end keeps a selected block together.
    const indices = next.map((_, i) => i);
    if (up) indices.reverse();
    for (const i of indices) {
      const item = next[i];
      if (!item || !selected.has(item.id)) continue;
      let j = up ? i + 1 : i - 1;
      while (j >= 0 && j < next.length && selected.has(next[j]?.id ?? '')) j += up ? 1 : -1;
      const other = next[j];
      if (!other) continue;
      // Past the unselected neighbour: after removing the item, that neighbour's slot is j - 1
      // going up and j going down, so inserting at j lands on its far side either way.
      next.splice(i, 1);
      next.splice(j, 0, item);
    }
  }
  // A command that keeps the order changes nothing the user can see.
  if (order.every((item, i) => next[i] === item)) return null;
  const z = new Map<string, number>();
  next.forEach((item, i) => z.set(item.id, i + 1));
  return z;
}
