// The visual flow designer: a full-window overlay that draws the start, the steps, the flow
// nodes and the finish with their links, moves nodes by their heads and sets an output by
// dragging from its port onto another node.
import type { AuthorPanel } from './author-panel';
import { area, button, checkbox, el, input, labelled, select } from './dom';
import { autoLayout, CANVAS, fillLayout, type Rec } from './model';
import { mediaChoices, targetChoices } from './step-editor';
import { addNode, connect, deleteNode, NODE_ICONS, portTarget, type NodeType, type Port } from './steps';

const SVG = 'http://www.w3.org/2000/svg';
const WIDTH = CANVAS.width;
const HEIGHT = CANVAS.height;
const NODE_W = 190;

type Source = { kind: 'start' | 'step' | 'node'; id: string };

interface Box {
  key: string;
  source: Source | null;
  title: string;
  ports: [Port, string, 'positive' | 'negative' | 'idle'][];
}

export class FlowDesigner {
  readonly #panel: AuthorPanel;
  readonly #root: HTMLElement;
  readonly #canvas: HTMLElement;
  readonly #svg: SVGSVGElement;
  readonly #side: HTMLElement;
  #selected = '';

  constructor(panel: AuthorPanel) {
    this.#panel = panel;
    const doc = panel.doc;
    this.#root = el(doc, 'div', 'tavro-flow-designer');
    this.#root.id = 'tavroFlowDesigner';
    this.#root.setAttribute('role', 'dialog');
    this.#root.setAttribute('aria-label', 'Flow Designer');
    this.#root.hidden = true;
    const bar = el(doc, 'div', 'tavro-flow-bar');
    bar.append(el(doc, 'h2', '', 'Flow Designer'), el(doc, 'span', 'tavro-author-note', 'Vizualni tok aktivnosti'));
    const add = (type: NodeType, label: string) =>
      button(doc, label, () => {
        const node = addNode(panel.def, type);
        this.#selected = `aux:${String(node['id'])}`;
        this.#changed();
      });
    bar.append(
      add('message', '+ Poruka'),
      add('wait', '+ Čekanje'),
      add('condition', '+ Uvjet'),
      button(doc, 'Automatski raspored', () => {
        autoLayout(panel.def);
        this.#changed();
      }),
      button(doc, 'Zatvori', () => this.close()),
    );
    const scroller = el(doc, 'div', 'tavro-flow-scroller');
    // Focusable, so the canvas can be scrolled from the keyboard.
    scroller.tabIndex = 0;
    scroller.setAttribute('aria-label', 'Platno toka');
    this.#canvas = el(doc, 'div', 'tavro-flow-canvas');
    this.#canvas.style.width = `${WIDTH}px`;
    this.#canvas.style.height = `${HEIGHT}px`;
    this.#svg = doc.createElementNS(SVG, 'svg');
    this.#svg.setAttribute('width', String(WIDTH));
    this.#svg.setAttribute('height', String(HEIGHT));
    this.#svg.setAttribute('aria-hidden', 'true');
    this.#canvas.append(this.#svg);
    scroller.append(this.#canvas);
    this.#side = el(doc, 'div', 'tavro-flow-side');
    const main = el(doc, 'div', 'tavro-flow-main');
    main.append(scroller, this.#side);
    this.#root.append(bar, main);
    this.#root.addEventListener('keydown', (event) => {
      if (event.key === 'Escape') this.close();
    });
    doc.body.append(this.#root);
  }

  get isOpen(): boolean {
    return !this.#root.hidden;
  }

  open(): void {
    this.#root.hidden = false;
    this.render();
    this.#root.querySelector<HTMLButtonElement>('.tavro-flow-bar button')?.focus();
  }

  close(): void {
    this.#root.hidden = true;
  }

  #changed(): void {
    this.#panel.changed();
    this.#panel.render();
  }

  #boxes(): Box[] {
    const d = this.#panel.def;
    const boxes: Box[] = [{ key: 'start', source: { kind: 'start', id: '' }, title: 'Start', ports: [['start', '→ Dalje', 'positive']] }];
    (d['steps'] as Rec[]).forEach((s, i) =>
      boxes.push({
        key: `step:${String(s['id'])}`,
        source: { kind: 'step', id: String(s['id']) },
        title: `${i + 1}. ${String(s['title'] ?? s['id'])}`,
        ports: [
          ['success', '✓ Uspjeh', 'positive'],
          ['incorrect', '✕ Pogreška', 'negative'],
          ['idle', '◷ Neaktivnost', 'idle'],
        ],
      }),
    );
    for (const n of d['flowNodes'] as Rec[]) {
      const ports: Box['ports'] =
        n['type'] === 'condition'
          ? [
              ['true', '✓ Da', 'positive'],
              ['false', '✕ Ne', 'negative'],
            ]
          : [['next', '→ Dalje', 'positive']];
      boxes.push({ key: `aux:${String(n['id'])}`, source: { kind: 'node', id: String(n['id']) }, title: `${NODE_ICONS[String(n['type'])] ?? ''} ${String(n['title'] ?? n['id'])}`, ports });
    }
    boxes.push({ key: 'finish', source: null, title: 'Završetak', ports: [] });
    return boxes;
  }

  render(): void {
    if (!this.isOpen) return;
    const doc = this.#panel.doc;
    const d = this.#panel.def;
    const layout = fillLayout(d);
    for (const old of [...this.#canvas.querySelectorAll('.tavro-flow-node')]) old.remove();
    const elements = new Map<string, HTMLElement>();
    const ports = new Map<string, HTMLElement>();
    for (const box of this.#boxes()) {
      const at = layout[box.key] ?? { x: 0, y: 0 };
      const node = el(doc, 'div', 'tavro-flow-node');
      node.dataset['key'] = box.key;
      if (box.key === this.#selected) node.dataset['selected'] = 'true';
      node.style.left = `${at.x}px`;
      node.style.top = `${at.y}px`;
      node.style.width = `${NODE_W}px`;
      const head = el(doc, 'div', 'tavro-flow-head', box.title);
      head.tabIndex = 0;
      head.setAttribute('role', 'button');
      head.addEventListener('keydown', (event) => {
        if (event.key !== 'Enter' && event.key !== ' ') return;
        event.preventDefault();
        this.#selected = box.key;
        this.render();
        this.#canvas.querySelector<HTMLElement>(`.tavro-flow-node[data-key="${CSS.escape(box.key)}"] .tavro-flow-head`)?.focus();
      });
      this.#dragHead(head, box.key);
      node.append(head);
      for (const [port, label, tone] of box.ports) {
        const p = el(doc, 'div', `tavro-flow-port tavro-flow-${tone}`, label);
        p.dataset['port'] = port;
        if (box.source) this.#dragPort(p, box.source, port);
        ports.set(`${box.key}|${port}`, p);
        node.append(p);
      }
      elements.set(box.key, node);
      this.#canvas.append(node);
    }
    this.#links(elements, ports);
    this.#properties();
  }

  #links(elements: Map<string, HTMLElement>, ports: Map<string, HTMLElement>): void {
    const doc = this.#panel.doc;
    const d = this.#panel.def;
    this.#svg.replaceChildren();
    const defs = doc.createElementNS(SVG, 'defs');
    for (const tone of ['positive', 'negative', 'idle']) {
      const marker = doc.createElementNS(SVG, 'marker');
      marker.setAttribute('id', `tavro-flow-arrow-${tone}`);
      marker.setAttribute('viewBox', '0 0 10 10');
      marker.setAttribute('refX', '9');
      marker.setAttribute('refY', '5');
      marker.setAttribute('markerWidth', '7');
      marker.setAttribute('markerHeight', '7');
      marker.setAttribute('orient', 'auto-start-reverse');
      const tip = doc.createElementNS(SVG, 'path');
      tip.setAttribute('d', 'M0,0 L10,5 L0,10 z');
      tip.setAttribute('class', `tavro-flow-tip-${tone}`);
      marker.append(tip);
      defs.append(marker);
    }
    this.#svg.append(defs);
    for (const box of this.#boxes()) {
      if (!box.source) continue;
      const from = elements.get(box.key);
      for (const [port, , tone] of box.ports) {
        const target = portTarget(d, box.source, port);
        if (target === null) continue;
        const key = target === 'finish' ? 'finish' : target.startsWith('node:') ? `aux:${target.slice(5)}` : `step:${target}`;
        const to = elements.get(key);
        const p = ports.get(`${box.key}|${port}`);
        if (!from || !to || !p) continue;
        const x1 = from.offsetLeft + NODE_W;
        const y1 = from.offsetTop + p.offsetTop + p.offsetHeight / 2;
        const x2 = to.offsetLeft + NODE_W / 2;
        const y2 = to.offsetTop + to.offsetHeight / 2;
        const dx = Math.max(50, 0.45 * Math.abs(x2 - x1));
        // The curve aims at the target's centre and stops where it meets the box's left edge,
        // so its arrow head stays in sight.
        const end = to.offsetLeft;
        const path = doc.createElementNS(SVG, 'path');
        // A link back to a node on the left would run under the boxes between; it enters the
        // target from below instead.
        const bottom = to.offsetTop + to.offsetHeight;
        path.setAttribute(
          'd',
          x2 < x1 - NODE_W
            ? `M${x1},${y1} C${x1 + dx},${y1} ${x2},${bottom + Math.max(60, Math.abs(y1 - bottom) * 0.6)} ${x2},${bottom}`
            : `M${x1},${y1} C${x1 + dx},${y1} ${end - dx},${y2} ${end},${y2}`,
        );
        path.setAttribute('class', `tavro-flow-link tavro-flow-link-${tone}`);
        path.setAttribute('marker-end', `url(#tavro-flow-arrow-${tone})`);
        path.dataset['from'] = `${box.key}|${port}`;
        path.dataset['to'] = key;
        this.#svg.append(path);
      }
    }
  }

  #dragHead(head: HTMLElement, key: string): void {
    head.addEventListener('pointerdown', (event) => {
      const node = head.parentElement;
      if (!node || event.button !== 0) return;
      event.preventDefault();
      head.setPointerCapture?.(event.pointerId);
      const startX = event.clientX;
      const startY = event.clientY;
      const layout = fillLayout(this.#panel.def);
      const origin = layout[key] ?? { x: 0, y: 0 };
      let moved = false;
      const move = (e: PointerEvent) => {
        const x = Math.min(WIDTH - NODE_W, Math.max(0, origin.x + e.clientX - startX));
        const y = Math.min(HEIGHT - 60, Math.max(0, origin.y + e.clientY - startY));
        moved ||= Math.abs(e.clientX - startX) + Math.abs(e.clientY - startY) > 2;
        layout[key] = { x, y };
        node.style.left = `${x}px`;
        node.style.top = `${y}px`;
      };
      const up = () => {
        head.removeEventListener('pointermove', move);
        head.removeEventListener('pointerup', up);
        head.removeEventListener('pointercancel', up);
        this.#selected = key;
        if (moved) this.#panel.changed();
        this.render();
      };
      head.addEventListener('pointermove', move);
      head.addEventListener('pointerup', up);
      head.addEventListener('pointercancel', up);
    });
  }

  #dragPort(portEl: HTMLElement, source: Source, port: Port): void {
    portEl.addEventListener('pointerdown', (event) => {
      if (event.button !== 0) return;
      event.preventDefault();
      portEl.setPointerCapture?.(event.pointerId);
      const doc = this.#panel.doc;
      const ghost = doc.createElementNS(SVG, 'line');
      ghost.setAttribute('class', 'tavro-flow-ghost');
      const origin = this.#canvas.getBoundingClientRect();
      const r = portEl.getBoundingClientRect();
      ghost.setAttribute('x1', String(r.right - origin.left));
      ghost.setAttribute('y1', String(r.top + r.height / 2 - origin.top));
      ghost.setAttribute('x2', String(r.right - origin.left));
      ghost.setAttribute('y2', String(r.top + r.height / 2 - origin.top));
      this.#svg.append(ghost);
      const move = (e: PointerEvent) => {
        const o = this.#canvas.getBoundingClientRect();
        ghost.setAttribute('x2', String(e.clientX - o.left));
        ghost.setAttribute('y2', String(e.clientY - o.top));
      };
      const up = (e: PointerEvent) => {
        portEl.removeEventListener('pointermove', move);
        portEl.removeEventListener('pointerup', up);
        portEl.removeEventListener('pointercancel', cancel);
        ghost.remove();
        const hit = doc.elementsFromPoint(e.clientX, e.clientY).find((x) => x instanceof HTMLElement && x.classList.contains('tavro-flow-node')) as HTMLElement | undefined;
        const key = hit?.dataset['key'] ?? '';
        const self = source.kind === 'start' ? 'start' : source.kind === 'step' ? `step:${source.id}` : `aux:${source.id}`;
        if (!key || key === 'start' || key === self) return;
        const target = key === 'finish' ? 'finish' : key.startsWith('aux:') ? `node:${key.slice(4)}` : key.slice(5);
        connect(this.#panel.def, source, port, target);
        this.#changed();
      };
      const cancel = () => {
        portEl.removeEventListener('pointermove', move);
        portEl.removeEventListener('pointerup', up);
        portEl.removeEventListener('pointercancel', cancel);
        ghost.remove();
      };
      portEl.addEventListener('pointermove', move);
      portEl.addEventListener('pointerup', up);
      portEl.addEventListener('pointercancel', cancel);
    });
  }

  #properties(): void {
    const doc = this.#panel.doc;
    const d = this.#panel.def;
    const side = this.#side;
    side.replaceChildren(el(doc, 'h3', '', 'Svojstva'));
    const key = this.#selected;
    if (key.startsWith('step:')) {
      const index = (d['steps'] as Rec[]).findIndex((s) => `step:${String(s['id'])}` === key);
      if (index < 0) return;
      side.append(
        el(doc, 'p', '', String((d['steps'] as Rec[])[index]?.['title'] ?? '')),
        button(doc, 'Uredi korak u Inspectoru', () => {
          this.close();
          this.#panel.selectStep(index);
        }),
      );
      return;
    }
    // Where an output leads, chosen from a list as well as by dragging.
    const picker = (label: string, value: unknown, self: string, write: (target: string) => void) =>
      labelled(
        doc,
        label,
        select(doc, targetChoices(d).filter(([v]) => v !== 'next' && v !== self), String(value ?? 'finish'), (v) => {
          write(v);
          this.#changed();
        }),
      );
    if (key === 'start') {
      side.append(picker('Početak toka', d['flowStart'] === 'next' ? (d['steps'] as Rec[])[0]?.['id'] : d['flowStart'], '', (v) => connect(d, { kind: 'start', id: '' }, 'start', v)));
      return;
    }
    if (!key.startsWith('aux:')) {
      side.append(el(doc, 'p', 'tavro-author-note', 'Odaberite čvor povlačenjem ili klikom na njegov naslov.'));
      return;
    }
    const node = (d['flowNodes'] as Rec[]).find((n) => `aux:${String(n['id'])}` === key);
    if (!node) return;
    const changed = () => this.#panel.changed();
    side.append(
      labelled(
        doc,
        'Naslov',
        input(doc, String(node['title'] ?? ''), (v) => {
          node['title'] = v;
          changed();
        }),
      ),
    );
    if (node['type'] === 'message') {
      const item = (Array.isArray(node['feedback']) ? node['feedback'][0] : node['feedback']) as Rec | undefined;
      const fb: Rec = item && typeof item === 'object' ? item : { type: 'text', message: '' };
      node['feedback'] = fb;
      const type = String(fb['type'] ?? 'text');
      side.append(
        labelled(
          doc,
          'Vrsta poruke',
          select(doc, [['text', 'Tekst'], ['audio', 'Audio'], ['video', 'Video'], ['image', 'Slika']], type, (v) => {
            fb['type'] = v;
            if (v === 'text') delete fb['src'];
            else delete fb['message'];
            changed();
            this.#properties();
          }),
        ),
      );
      if (type !== 'text') {
        const src = typeof fb['src'] === 'string' ? fb['src'] : '';
        side.append(
          labelled(
            doc,
            'Medij',
            select(doc, mediaChoices(d, type), src.startsWith('media:') ? src.slice(6) : '', (v) => {
              fb['src'] = v ? `media:${v}` : '';
              changed();
            }),
          ),
        );
      }
      if (type === 'audio' || type === 'video') {
        side.append(
          checkbox(doc, 'Automatski reproduciraj', fb['autoplay'] === true, (on) => {
            if (on) fb['autoplay'] = true;
            else delete fb['autoplay'];
            changed();
          }),
        );
      }
      side.append(
        labelled(
          doc,
          type === 'text' ? 'Poruka' : 'Izvor',
          area(
            doc,
            String(type === 'text' ? (fb['message'] ?? '') : (fb['src'] ?? '')),
            (v) => {
              fb[type === 'text' ? 'message' : 'src'] = v;
              changed();
            },
            3,
          ),
        ),
      );
    }
    if (node['type'] === 'wait') {
      const delay = input(
        doc,
        String(node['delayMs'] ?? 1000),
        (v) => {
          node['delayMs'] = Math.max(0, Math.round(Number(v)) || 0);
          changed();
        },
        'number',
      );
      delay.step = '100';
      delay.min = '0';
      side.append(labelled(doc, 'Čekanje (ms)', delay));
    }
    if (node['type'] === 'condition') {
      const choices = (d['steps'] as Rec[]).map((s, i) => [String(s['id']), `${i + 1}. ${String(s['title'] ?? s['id'])}`] as [string, string]);
      side.append(
        labelled(
          doc,
          'Uvjet koraka',
          select(doc, choices, String(node['conditionRef'] ?? ''), (v) => {
            node['conditionRef'] = v;
            changed();
          }),
        ),
      );
    }
    const self = `node:${String(node['id'])}`;
    const source = { kind: 'node' as const, id: String(node['id']) };
    if (node['type'] === 'condition') {
      side.append(
        picker('Ako uvjet vrijedi (DA)', node['trueTarget'], self, (v) => connect(d, source, 'true', v)),
        picker('Ako uvjet ne vrijedi (NE)', node['falseTarget'], self, (v) => connect(d, source, 'false', v)),
      );
    } else side.append(picker('Dalje', node['next'], self, (v) => connect(d, source, 'next', v)));
    side.append(
      button(doc, 'Izbriši čvor', () => {
        deleteNode(d, String(node['id']));
        this.#selected = '';
        this.#changed();
      }),
    );
  }
}
