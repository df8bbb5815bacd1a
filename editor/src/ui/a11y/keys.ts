// Small keyboard facts shared by the navigation helpers.

export function isTextEntry(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  if (target.isContentEditable || target instanceof HTMLTextAreaElement) return true;
  if (!(target instanceof HTMLInputElement)) return false;
  return !['button', 'checkbox', 'radio', 'range', 'color', 'submit', 'reset', 'image', 'file'].includes(target.type);
}

export function isNativelyActivated(element: Element): boolean {
  return element instanceof HTMLButtonElement || element instanceof HTMLAnchorElement || element instanceof HTMLInputElement;
}

export function usableItems(container: ParentNode, selector: string): HTMLElement[] {
  return [...container.querySelectorAll<HTMLElement>(selector)].filter(
    (item) => !(item as HTMLButtonElement).disabled && item.getAttribute('aria-disabled') !== 'true' && !item.closest('[hidden]') && item.getClientRects().length > 0,
  );
}

// Makes one item of a group the tab stop: the chosen one if it is still usable, else the
// selected one, else the first. Answers the item kept.
export function settleTabStop(container: ParentNode, selector: string, chosen: HTMLElement | null): HTMLElement | null {
  const list = usableItems(container, selector);
  const keep = chosen && list.includes(chosen) ? chosen : (list.find((item) => item.getAttribute('aria-selected') === 'true') ?? list[0] ?? null);
  for (const item of container.querySelectorAll<HTMLElement>(selector)) item.tabIndex = item === keep ? 0 : -1;
  return keep;
}
