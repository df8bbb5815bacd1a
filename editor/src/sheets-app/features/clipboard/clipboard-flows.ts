// Copy, cut and paste of the selected range. A copy asks the core for the block once and puts
// three flavours on the clipboard: the displayed texts (plain and as an HTML table) for other
// programs, and the office envelope with formulas and styles. A paste recognises the editor's
// own copy by the envelope and its creation time, not by equal text, wherever the platform
// carries more than plain text; then one command pastes it.
import type { CopiedBlock, PasteMode, PasteOperation } from '../../../engine/commands/range-edits';
import { t } from '../../../ui/texts';
import type { SheetsApp } from '../feature';
import { selectedRanges, type Selection } from '../../view/selection';
import { readClipboard, writeClipboard, type ClipboardPayload, type ClipboardRead } from './clipboard-io';
import { blocksFromEnvelope, createEnvelope, encodeEnvelope, envelopeFromClipboard, MAX_BLOCK_CELLS, tableItemFromBlock } from './envelope';
import { htmlEmbed, parseHtmlTable, rowsText, styleIndex, tableHtml, type HtmlCell, type PastedStyle } from './html-table';
import { pasteMoves } from './commands';
import { cellRef } from '../../view/formula-refs';

export const INTERNAL_MODES: readonly PasteMode[] = ['formatting', 'valuesFormats', 'formulasFormats', 'noBorders', 'columnWidths'];

export interface LastCopy {
  // One block per copied range, in selection order.
  blocks: CopiedBlock[];
  createdAt: string;
  text: string;
  // The encoded envelope as written: the same text read back is this copy, without decoding.
  office: string;
}

export interface PasteOptions {
  mode: PasteMode;
  operation?: PasteOperation;
  skipBlanks?: boolean;
}

// What a clipboard read holds for a paste: our own last copy, a block from another page of the
// editor, or text from another program.
export type PasteSource =
  | { kind: 'own'; blocks: CopiedBlock[] }
  | { kind: 'suite'; blocks: CopiedBlock[] }
  | { kind: 'text'; text: string; styles?: PastedStyle[]; cellStyles?: number[] }
  | { kind: 'none' };

export function rangeLabel(range: { minRow: number; maxRow: number; minCol: number; maxCol: number }): string {
  const a = cellRef(range.minRow, range.minCol);
  return range.minRow === range.maxRow && range.minCol === range.maxCol ? a : `${a}:${cellRef(range.maxRow, range.maxCol)}`;
}

export function htmlRows(block: CopiedBlock): HtmlCell[][] {
  const shown = block.shownText.split('\n').map((line) => line.split('\t'));
  const styles = new Map<number, Record<string, unknown>>();
  const width = block.range.maxCol - block.range.minCol + 1;
  for (const cell of block.cells) {
    if (cell.style >= 0) styles.set(cell.row * width + cell.col, block.styles[cell.style] ?? {});
  }
  return shown.map((line, r) => line.map((text, c) => ({ text, style: styles.get(r * width + c) ?? null })));
}

// Several ranges give their texts joined by an empty line, and one table item each.
export function payloadOf(blocks: CopiedBlock[], sheetName: string, now = new Date()): { payload: ClipboardPayload; last: LastCopy } {
  const items = blocks.map((block, index) => {
    const shownRows = block.shownText.split('\n').map((line) => line.split('\t'));
    const item = tableItemFromBlock(block, { sheetName, rangeLabel: rangeLabel(block.range), shownRows });
    if (blocks.length > 1) item.native['multiRangeIndex'] = index;
    return item;
  });
  const metadata = blocks.length > 1 ? { multiRange: true, count: blocks.length } : {};
  const envelope = createEnvelope(items, metadata, now);
  const office = encodeEnvelope(envelope);
  const text = blocks.map((b) => b.shownText).join('\n\n');
  return {
    payload: { text, html: htmlEmbed(blocks.map((b) => tableHtml(htmlRows(b))).join('<br>'), office), office },
    last: { blocks, createdAt: envelope.createdAt, text, office },
  };
}

// Where a read came from. Where the platform carried more than text, only the envelope decides;
// a text-only read falls back to comparing with the last copy's text.
// A cut that was already moved (`spent`, its creation time) pastes nothing more: its cells are
// no longer where the envelope says.
export function pasteSource(read: ClipboardRead, last: LastCopy | null, parser: DOMParser | null, spent: LastCopy | null = null): PasteSource {
  if (last && read.office !== '' && read.office === last.office) return { kind: 'own', blocks: last.blocks };
  if (spent && read.office !== '' && read.office === spent.office) return { kind: 'none' };
  const envelope = envelopeFromClipboard(read, parser);
  if (envelope) {
    if (last && envelope.createdAt === last.createdAt) return { kind: 'own', blocks: last.blocks };
    if (spent && envelope.createdAt === spent.createdAt) return { kind: 'none' };
    const blocks = blocksFromEnvelope(envelope);
    if (blocks) return { kind: 'suite', blocks };
  }
  if (!read.rich && last && read.text === last.text && read.text !== '') return { kind: 'own', blocks: last.blocks };
  if (!read.rich && spent && !last && read.text === spent.text) return { kind: 'none' };
  const table = read.html && parser ? parseHtmlTable(read.html, parser) : null;
  if (table) return { kind: 'text', text: rowsText(table.rows), ...styleIndex(table.styles) };
  return read.text ? { kind: 'text', text: read.text } : { kind: 'none' };
}

export class ClipboardFlows {
  readonly #app: SheetsApp;
  #last: LastCopy | null = null;
  #spent: LastCopy | null = null;

  constructor(app: SheetsApp) {
    this.#app = app;
    app.session.events.on('loaded', () => {
      this.#last = null;
      this.#spent = null;
    });
  }

  get lastCopy(): LastCopy | null {
    return this.#last;
  }

  // Escape puts the copy down: its outline goes, and a cut can no longer be pasted as a move.
  forget(): void {
    if (this.#last?.blocks.some((b) => b.cut)) this.#spent = this.#last;
    this.#last = null;
    this.#app.grid?.schedule();
  }

  // The payload of the selection, remembered as the last copy; null (with a toast) when refused.
  prepareCopy(cut: boolean): ClipboardPayload | null {
    const { session } = this.#app;
    const selection = session.selection;
    const ranges = selectedRanges(selection);
    if (ranges.length > 1 && cut) {
      this.#app.toast(t('clipboard.cutMultiple', 'Cutting non-contiguous multiple selections is not supported yet.'), 'error');
      return null;
    }
    const blocks: CopiedBlock[] = [];
    let used = 0;
    for (const range of ranges) {
      const answer = session.runner.run('copyBlock', { sheet: selection.sheetId, range, cut });
      if (!answer.ok) {
        this.#app.toast(answer.error || t('command.failed', 'The change could not be made.'), 'error');
        return null;
      }
      used += answer.result.cells.length;
      if (used > MAX_BLOCK_CELLS) {
        this.#app.toast(t('clipboard.copyLimit', 'Copy is limited to 100,000 used cells per operation.'), 'error');
        return null;
      }
      blocks.push(answer.result);
    }
    const sheetName = String(session.model.sheetById(selection.sheetId)?.['name'] ?? '');
    const { payload, last } = payloadOf(blocks, sheetName);
    this.#last = last;
    this.#spent = null;
    this.#app.grid?.schedule();
    this.#app.toast(cut ? t('clipboard.cut', 'Cut') : t('clipboard.copy', 'Copy'));
    return payload;
  }

  async copyToClipboard(cut: boolean): Promise<boolean> {
    const payload = this.prepareCopy(cut);
    if (!payload) return false;
    const written = await writeClipboard(this.#app.win, payload, this.#app.adapter);
    if (!written) this.#app.toast(t('clipboard.writeFailed', 'The clipboard could not be written.'), 'error');
    return written;
  }

  async readClipboard(): Promise<ClipboardRead | null> {
    return readClipboard(this.#app.win, this.#app.adapter);
  }

  sourceOf(read: ClipboardRead): PasteSource {
    const Parser = (this.#app.win as unknown as { DOMParser?: typeof DOMParser }).DOMParser;
    return pasteSource(read, this.#last, Parser ? new Parser() : null, this.#spent);
  }

  // Reads the clipboard and pastes; abandoned when the sheet or the active cell changed while
  // the clipboard was being read.
  async pasteFromClipboard(options: PasteOptions): Promise<boolean> {
    const before = this.#app.session.selection;
    const revision = this.#app.session.revision;
    const read = await this.readClipboard();
    if (!read) {
      this.#app.toast(t('clipboard.readFailed', 'The clipboard could not be read.'), 'error');
      return false;
    }
    const now = this.#app.session.selection;
    if (now.sheetId !== before.sheetId || now.active.row !== before.active.row || now.active.col !== before.active.col || this.#app.session.revision !== revision) {
      return false;
    }
    return this.paste(read, options);
  }

  paste(read: ClipboardRead, options: PasteOptions): boolean {
    return this.pasteSourceAt(this.sourceOf(read), options, this.#app.session.selection);
  }

  pasteSourceAt(source: PasteSource, options: PasteOptions, selection: Selection): boolean {
    if (source.kind === 'none') return false;
    const { row, col } = selection.active;
    const internalOnly = INTERNAL_MODES.includes(options.mode) || (options.operation ?? 'none') !== 'none' || options.skipBlanks === true;
    if (source.kind === 'text') {
      if (internalOnly) {
        this.#app.toast(t('clipboard.needsOwn', 'This paste option requires content copied from Tavro Calculate.'), 'error');
        return false;
      }
      // Values only: the text without the formatting another program gave it.
      const styled = options.mode !== 'values' && source.styles && source.styles.length > 0;
      return this.#app.dispatch({
        type: 'pasteText',
        sheet: selection.sheetId,
        row,
        col,
        text: source.text,
        transpose: options.mode === 'transpose',
        ...(styled ? { styles: source.styles ?? [], cellStyles: source.cellStyles ?? [] } : {}),
      }).ok;
    }
    if (source.blocks.length > 1) {
      return this.#app.dispatch({
        type: 'pasteBlocks',
        sheet: selection.sheetId,
        row,
        col,
        blocks: source.blocks,
        mode: options.mode,
        operation: options.operation ?? 'none',
        skipBlanks: options.skipBlanks ?? false,
      }).ok;
    }
    const block = source.blocks[0];
    if (!block) return false;
    const single = selection.range.minRow === selection.range.maxRow && selection.range.minCol === selection.range.maxCol;
    const command = {
      type: 'pasteBlock' as const,
      sheet: selection.sheetId,
      row,
      col,
      block,
      mode: options.mode,
      operation: options.operation ?? 'none',
      skipBlanks: options.skipBlanks ?? false,
      target: single ? null : selection.range,
    };
    const result = this.#app.dispatch(command);
    // A cut is pasted once: afterwards its cells are gone from where they were.
    if (result.ok && source.kind === 'own' && pasteMoves(command)) {
      this.#spent = this.#last;
      this.#last = null;
      this.#app.grid?.schedule();
    }
    return result.ok;
  }
}
