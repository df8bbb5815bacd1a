// The settings dialog: four tabs (General, Fonts, User, Files) over a copy of the preferences;
// Save writes the groups through the suite store and keeps the dialog open if that fails.
import { cardActions, cardButton, openModalCard } from '../platform/dialogs/modal-card';
import type { FontEntry } from '../ui/fonts/fonts';
import { t } from '../ui/texts';
import { dialogGroups, fontIsActive, PROFILE_LIMITS, SCALES, type EditorSettings, type Rec } from './settings-model';
import { registerSettingsTexts } from './settings-texts';

export interface SettingsDialogOptions {
  settings: EditorSettings;
  catalog: readonly FontEntry[];
  desktop: boolean;
  study: boolean;
  showZoom: boolean;
  save(groups: Rec): Promise<boolean>;
}

const CATEGORY_ORDER = ['sans-serif', 'serif', 'display', 'handwriting', 'monospace', 'other'] as const;
const CATEGORY_KEY: Record<(typeof CATEGORY_ORDER)[number], string> = {
  'sans-serif': 'fontCategorySansSerif',
  serif: 'fontCategorySerif',
  display: 'fontCategoryDisplay',
  handwriting: 'fontCategoryHandwriting',
  monospace: 'fontCategoryMonospace',
  other: 'fontCategoryOther',
};
const say = (key: string): string => t(`settings.${key}`);
let counter = 0;

function field(doc: Document, label: string, control: HTMLElement): HTMLLabelElement {
  const wrap = doc.createElement('label');
  wrap.className = 'tavro-modal-field';
  const caption = doc.createElement('span');
  caption.textContent = label;
  wrap.append(caption, control);
  return wrap;
}

function select(doc: Document, name: string, options: [string, string][], value: string): HTMLSelectElement {
  const node = doc.createElement('select');
  node.name = name;
  for (const [v, label] of options) {
    const option = doc.createElement('option');
    option.value = v;
    option.textContent = label;
    node.append(option);
  }
  node.value = value;
  return node;
}

function input(doc: Document, name: string, value: string, attrs: Partial<HTMLInputElement> = {}): HTMLInputElement {
  const node = doc.createElement('input');
  node.name = name;
  Object.assign(node, attrs);
  node.value = value;
  return node;
}

function note(doc: Document, text: string): HTMLParagraphElement {
  const p = doc.createElement('p');
  p.className = 'tavro-modal-note';
  p.textContent = text;
  return p;
}

function fontsPanel(doc: Document, catalog: readonly FontEntry[], disabled: readonly string[]) {
  const panel = doc.createDocumentFragment();
  const search = input(doc, 'fontSearch', '', { type: 'search', autocomplete: 'off' });
  search.setAttribute('aria-label', say('fontSearch'));
  search.placeholder = say('fontSearch');
  const all = cardButton(doc, say('selectAll'), 'select-all');
  const none = cardButton(doc, say('selectNone'), 'select-none');
  const tools = doc.createElement('div');
  tools.className = 'tavro-settings-font-tools';
  tools.append(search, all, none);
  const list = doc.createElement('div');
  list.className = 'tavro-settings-font-list';
  list.setAttribute('aria-label', say('activeFonts'));
  const boxes: { family: string; box: HTMLInputElement; row: HTMLElement }[] = [];
  const groupBoxes: (() => void)[] = [];
  for (const category of CATEGORY_ORDER) {
    const fonts = catalog
      .filter((f) => ((CATEGORY_ORDER as readonly string[]).includes(f.category) ? f.category : 'other') === category)
      .sort((a, b) => a.family.localeCompare(b.family, undefined, { sensitivity: 'base' }));
    if (fonts.length === 0) continue;
    const group = doc.createElement('fieldset');
    group.className = 'tavro-settings-font-group';
    const legend = doc.createElement('legend');
    const groupBox = input(doc, `group-${category}`, '', { type: 'checkbox' });
    const count = doc.createElement('span');
    count.className = 'tavro-settings-count';
    const legendLabel = doc.createElement('label');
    legendLabel.append(groupBox, doc.createTextNode(` ${say(CATEGORY_KEY[category])} `), count);
    legend.append(legendLabel);
    group.append(legend);
    const mine: HTMLInputElement[] = [];
    for (const font of fonts) {
      const row = doc.createElement('label');
      row.className = 'tavro-modal-check tavro-settings-font';
      const box = input(doc, 'font', font.family, { type: 'checkbox' });
      box.checked = fontIsActive(font.family, { disabled });
      const name = doc.createElement('span');
      name.textContent = font.family;
      name.style.fontFamily = `"${font.family}", sans-serif`;
      const tag = doc.createElement('span');
      tag.className = 'tavro-settings-tag';
      tag.textContent = say('bundled');
      row.append(box, name, tag);
      group.append(row);
      boxes.push({ family: font.family, box, row });
      mine.push(box);
    }
    const sync = () => {
      const on = mine.filter((b) => b.checked).length;
      groupBox.checked = on === mine.length;
      groupBox.indeterminate = on > 0 && on < mine.length;
      count.textContent = `(${on}/${mine.length})`;
    };
    groupBox.addEventListener('change', () => {
      for (const b of mine) b.checked = groupBox.checked;
      sync();
    });
    for (const b of mine) b.addEventListener('change', sync);
    groupBoxes.push(sync);
    sync();
    list.append(group);
  }
  const setAll = (on: boolean) => {
    for (const { box } of boxes) box.checked = on;
    for (const sync of groupBoxes) sync();
  };
  all.addEventListener('click', () => setAll(true));
  none.addEventListener('click', () => setAll(false));
  search.addEventListener('input', () => {
    const wanted = search.value.trim().toLowerCase();
    for (const { family, row } of boxes) row.hidden = wanted !== '' && !family.toLowerCase().includes(wanted);
  });
  panel.append(tools, list, note(doc, say('fontHelp')));
  return { panel, disabled: () => boxes.filter((b) => !b.box.checked).map((b) => b.family) };
}

export function openSettingsDialog(doc: Document, options: SettingsDialogOptions): Promise<boolean> {
  registerSettingsTexts();
  const s = options.settings;
  const modal = openModalCard<boolean>(doc, { title: say('settings'), dismissed: false, className: 'tavro-settings-dialog' });
  const id = `tavro-settings-${(counter += 1)}`;
  const tabs = doc.createElement('div');
  tabs.className = 'tavro-settings-tabs';
  tabs.setAttribute('role', 'tablist');
  const form = doc.createElement('form');
  form.noValidate = true;
  const panels: HTMLElement[] = [];
  const tabButtons: HTMLButtonElement[] = [];
  const addTab = (key: string, content: Node[]): void => {
    const index = tabButtons.length;
    const tab = doc.createElement('button');
    tab.type = 'button';
    tab.id = `${id}-tab-${key}`;
    tab.setAttribute('role', 'tab');
    tab.setAttribute('aria-controls', `${id}-panel-${key}`);
    tab.textContent = say(key);
    tab.dataset['tab'] = key;
    const panel = doc.createElement('div');
    panel.id = `${id}-panel-${key}`;
    panel.setAttribute('role', 'tabpanel');
    panel.setAttribute('aria-labelledby', tab.id);
    panel.className = 'tavro-settings-panel';
    panel.append(...content);
    tab.addEventListener('click', () => choose(index));
    tab.addEventListener('keydown', (event) => {
      const step = event.key === 'ArrowRight' ? 1 : event.key === 'ArrowLeft' ? -1 : 0;
      if (event.key === 'Home' || event.key === 'End') {
        event.preventDefault();
        choose(event.key === 'Home' ? 0 : tabButtons.length - 1, true);
      } else if (step !== 0) {
        event.preventDefault();
        choose((index + step + tabButtons.length) % tabButtons.length, true);
      }
    });
    tabButtons.push(tab);
    panels.push(panel);
    tabs.append(tab);
    form.append(panel);
  };
  const choose = (index: number, focus = false): void => {
    tabButtons.forEach((tab, i) => {
      tab.setAttribute('aria-selected', String(i === index));
      tab.tabIndex = i === index ? 0 : -1;
      panels[i]!.hidden = i !== index;
    });
    if (focus) tabButtons[index]?.focus();
  };

  const language = select(doc, 'language', [['system', say('system')], ['en', 'English'], ['hr', 'Hrvatski'], ['sl', 'Slovenščina']], s.ui.language);
  const appearance = select(doc, 'appearance', [['system', say('system')], ['light', say('light')], ['dark', say('dark')]], s.ui.appearance);
  const scale = select(doc, 'scale', SCALES.map((v) => [String(v), `${v} %`]), String(s.ui.scale));
  const zooms: [string, string][] = [];
  for (let z = 50; z <= 200; z += 5) zooms.push([String(z), `${z} %`]);
  const zoom = select(doc, 'defaultSheetZoom', zooms, String(s.ui.defaultSheetZoom));
  const general: Node[] = [field(doc, say('language'), language), field(doc, say('appearance'), appearance), field(doc, say('interfaceScaling'), scale)];
  if (options.showZoom) general.push(field(doc, say('defaultSheetZoom'), zoom));
  addTab('general', general);

  const fonts = fontsPanel(doc, options.catalog, s.fonts.disabled);
  addTab('fonts', [fonts.panel]);

  const profile = {
    name: input(doc, 'name', s.user.name, { maxLength: PROFILE_LIMITS.name, autocomplete: 'name' }),
    initials: input(doc, 'initials', s.user.initials, { maxLength: PROFILE_LIMITS.initials, autocomplete: 'off' }),
    organization: input(doc, 'organization', s.user.organization, { maxLength: PROFILE_LIMITS.organization, autocomplete: 'organization' }),
    email: input(doc, 'email', s.user.email, { maxLength: PROFILE_LIMITS.email, type: 'email', autocomplete: 'email' }),
  };
  addTab('user', [
    field(doc, say('name'), profile.name),
    field(doc, say('initials'), profile.initials),
    field(doc, say('organization'), profile.organization),
    field(doc, say('email'), profile.email),
    note(doc, say(options.study ? 'studyProfileHelp' : 'metadataHelp')),
  ]);

  const format = select(doc, 'defaultWorkbookFormat', [['tcalc', 'Tavro Calculate (.tcalc)'], ['ods', 'OpenDocument (.ods)']], s.files.defaultWorkbookFormat);
  const recent = input(doc, 'recentLimit', String(s.recent.limit), { type: 'number', min: '1', max: '100', step: '1' });
  const autosave = input(doc, 'autosave', '', { type: 'checkbox' });
  autosave.checked = s.files.autosaveRecovery;
  const autosaveRow = doc.createElement('label');
  autosaveRow.className = 'tavro-modal-check';
  autosaveRow.append(autosave, doc.createTextNode(` ${say('autosave')}`));
  const interval = input(doc, 'autosaveInterval', String(s.files.autosaveIntervalSeconds), { type: 'number', min: '15', max: '300', step: '5' });
  const filesTab: Node[] = [];
  if (options.desktop) filesTab.push(field(doc, say('defaultWorkbookFormat'), format));
  filesTab.push(field(doc, say('recentLimit'), recent), autosaveRow, field(doc, say('autosaveInterval'), interval));
  addTab('files', filesTab);

  const error = doc.createElement('p');
  error.className = 'tavro-modal-error';
  error.setAttribute('role', 'alert');
  const cancel = cardButton(doc, say('cancel'), 'cancel');
  const save = cardButton(doc, say('save'), 'save', true);
  save.type = 'submit';
  cancel.addEventListener('click', () => modal.settle(false));
  form.append(error, cardActions(doc, cancel, save));
  form.addEventListener('submit', (event) => {
    event.preventDefault();
    if (save.disabled) return;
    const groups = dialogGroups(
      {
        language: language.value,
        appearance: appearance.value,
        scale: scale.value,
        ...(options.showZoom ? { defaultSheetZoom: zoom.value } : {}),
        ...(options.desktop ? { defaultWorkbookFormat: format.value } : {}),
        user: { name: profile.name.value, initials: profile.initials.value, organization: profile.organization.value, email: profile.email.value },
        disabledFonts: fonts.disabled(),
        recentLimit: recent.value,
        autosaveRecovery: autosave.checked,
        autosaveIntervalSeconds: interval.value,
      },
      options.catalog,
    );
    save.disabled = true;
    error.textContent = '';
    options
      .save(groups)
      .catch(() => false)
      .then((ok) => {
        save.disabled = false;
        if (ok) modal.settle(true);
        else error.textContent = say('settingsSaveError');
      });
  });
  modal.card.append(tabs, form);
  choose(0);
  tabButtons[0]?.focus();
  return modal.answer;
}
