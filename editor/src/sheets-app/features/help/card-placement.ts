// Where the floating guide card sits: its default corner, dragging by the header (in stage
// pixels, so a scaled page drags correctly), arrow keys on the move handle, and clamping
// inside the stage whenever either changes size.
export interface Point {
  x: number;
  y: number;
}

const MARGIN = 12;

export interface CardPlacement {
  readonly position: Point | null;
  reset(): void;
  clamp(): void;
  moveBy(dx: number, dy: number): void;
  dispose(): void;
}

export function clampPoint(point: Point, stage: { width: number; height: number }, card: { width: number; height: number }): Point {
  const maxX = Math.max(MARGIN, stage.width - card.width - MARGIN);
  const maxY = Math.max(MARGIN, stage.height - card.height - MARGIN);
  return { x: Math.min(Math.max(point.x, MARGIN), maxX), y: Math.min(Math.max(point.y, MARGIN), maxY) };
}

export function createCardPlacement(win: Window, stage: HTMLElement, card: HTMLElement, header: HTMLElement, isFloating: () => boolean): CardPlacement {
  let position: Point | null = null;
  let drag: { pointer: number; start: Point; from: Point; scale: Point } | null = null;

  // Stage pixels per screen pixel.
  const scale = (): Point => {
    const box = stage.getBoundingClientRect();
    return { x: box.width > 0 ? stage.clientWidth / box.width : 1, y: box.height > 0 ? stage.clientHeight / box.height : 1 };
  };
  const cardSize = (): { width: number; height: number } => {
    const box = card.getBoundingClientRect();
    const s = scale();
    return { width: box.width * s.x, height: box.height * s.y };
  };
  const apply = (): void => {
    card.classList.toggle('sheets-help-positioned', position !== null);
    if (position) {
      card.style.setProperty('--guide-left', `${Math.round(position.x)}px`);
      card.style.setProperty('--guide-top', `${Math.round(position.y)}px`);
    } else {
      card.style.removeProperty('--guide-left');
      card.style.removeProperty('--guide-top');
    }
  };
  const place = (point: Point): void => {
    // A stage without a size has nowhere to put the card.
    if (stage.clientWidth <= 0 || stage.clientHeight <= 0) return;
    position = clampPoint(point, { width: stage.clientWidth, height: stage.clientHeight }, cardSize());
    apply();
  };
  // Where the card is now, in stage pixels (its default corner before any move).
  const current = (): Point => {
    if (position) return position;
    const s = scale();
    const stageBox = stage.getBoundingClientRect();
    const box = card.getBoundingClientRect();
    return { x: (box.left - stageBox.left) * s.x, y: (box.top - stageBox.top) * s.y };
  };

  const onDown = (event: PointerEvent): void => {
    if (!isFloating() || event.button !== 0 || !event.isPrimary) return;
    const target = event.target as HTMLElement | null;
    if (target?.closest('.sheets-help-close')) return;
    if (target?.closest('.sheets-help-move')) (target.closest('.sheets-help-move') as HTMLElement).focus();
    drag = { pointer: event.pointerId, start: { x: event.clientX, y: event.clientY }, from: current(), scale: scale() };
    try {
      header.setPointerCapture(event.pointerId);
    } catch {
      // A synthetic pointer cannot be captured; the drag still follows it.
    }
    event.preventDefault();
  };
  const onMove = (event: PointerEvent): void => {
    if (!drag || event.pointerId !== drag.pointer) return;
    place({ x: drag.from.x + (event.clientX - drag.start.x) * drag.scale.x, y: drag.from.y + (event.clientY - drag.start.y) * drag.scale.y });
  };
  const onEnd = (event: PointerEvent): void => {
    if (drag && event.pointerId === drag.pointer) drag = null;
  };
  header.addEventListener('pointerdown', onDown);
  header.addEventListener('pointermove', onMove);
  header.addEventListener('pointerup', onEnd);
  header.addEventListener('pointercancel', onEnd);
  header.addEventListener('lostpointercapture', onEnd);

  const Observer = (win as Window & { ResizeObserver?: typeof ResizeObserver }).ResizeObserver;
  const observer = Observer ? new Observer(() => position && place(position)) : null;
  observer?.observe(stage);
  observer?.observe(card);

  return {
    get position() {
      return position;
    },
    reset() {
      position = null;
      apply();
    },
    clamp() {
      if (position) place(position);
    },
    moveBy(dx, dy) {
      const from = current();
      place({ x: from.x + dx, y: from.y + dy });
    },
    dispose() {
      observer?.disconnect();
    },
  };
}
