// Every colour input becomes a swatch button (plus an eyedropper when screen sampling is offered)
// that opens the colour menu; the input stays in the page as the value holder.
import { normalizeHex } from '../colors/colors';
import { hideVisually } from '../a11y/live-region';
import { button, dispatchInputAndChange, el, icon } from './dom';

export interface ColorProxyOptions {
  openPicker: (input: HTMLInputElement, anchor: HTMLElement) => void;
  eyedropper?: ((input: HTMLInputElement) => Promise<string | null>) | null;
  labels?: { pickColorFromScreen?: string; color?: string; transparent?: string };
  defaultColor?: string;
  exclude?: string;
}

const bound = new WeakSet<HTMLInputElement>();

function labelText(input: HTMLInputElement, fallback: string): string {
  return (input.getAttribute('aria-label') ?? input.labels?.[0]?.textContent ?? input.title ?? '').trim() || fallback;
}

export function setupColorPickerProxies(scope: ParentNode, options: ColorProxyOptions): number {
  const labels = options.labels ?? {};
  let count = 0;
  for (const input of scope.querySelectorAll<HTMLInputElement>('input[type="color"]')) {
    if (bound.has(input) || (options.exclude && input.matches(options.exclude))) continue;
    bound.add(input);
    count += 1;
    const doc = input.ownerDocument;
    if (!normalizeHex(input.getAttribute('value') ?? '')) input.value = normalizeHex(options.defaultColor ?? '#f59e0b') ?? '#f59e0b';
    const name = labelText(input, labels.color ?? 'Color');
    const swatch = button(doc, '', 'tavro-ui-color-swatch-button', { 'aria-haspopup': 'dialog', 'aria-expanded': 'false' });
    const chip = el(doc, 'span', { className: 'tavro-ui-color-chip', attrs: { 'aria-hidden': 'true' } });
    swatch.append(chip);
    const sync = (): void => {
      const transparent = input.dataset['tavroColor'] === 'transparent';
      chip.classList.toggle('tavro-ui-transparent', transparent);
      chip.style.backgroundColor = transparent ? '' : input.value;
      const value = transparent ? (labels.transparent ?? 'Transparent') : input.value;
      swatch.setAttribute('aria-label', `${name}: ${value}`);
      swatch.title = `${name}: ${value}`;
    };
    const wrapper = el(doc, 'span', { className: 'tavro-ui-color-proxy' });
    input.before(wrapper);
    wrapper.append(input, swatch);
    hideVisually(input);
    input.tabIndex = -1;
    input.setAttribute('aria-hidden', 'true');
    swatch.addEventListener('click', () => options.openPicker(input, swatch));
    for (const label of input.labels ?? []) {
      label.addEventListener('click', (event) => {
        event.preventDefault();
        options.openPicker(input, swatch);
      });
    }
    const sampler = options.eyedropper;
    if (sampler) {
      const dropper = button(doc, '', 'tavro-ui-icon-button tavro-ui-eyedropper-button', {
        'aria-label': `${labels.pickColorFromScreen ?? 'Pick color from screen'}: ${name}`,
        title: labels.pickColorFromScreen ?? 'Pick color from screen',
      });
      const drawing = icon('pipette');
      if (drawing) dropper.append(drawing);
      else dropper.textContent = '⊙';
      dropper.addEventListener('click', () => {
        void sampler(input).then((color) => {
          // Only a plain six-digit colour is taken from a sampler.
          if (typeof color !== 'string' || !/^#[0-9a-fA-F]{6}$/.test(color)) return;
          delete input.dataset['tavroColor'];
          input.value = color.toLowerCase();
          dispatchInputAndChange(input);
        });
      });
      wrapper.append(dropper);
    }
    input.addEventListener('input', sync);
    input.addEventListener('change', sync);
    sync();
  }
  return count;
}
