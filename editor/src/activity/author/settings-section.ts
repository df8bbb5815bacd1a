// The activity settings: texts, id and version, presets, participant presentation, instructor,
// progression, the behaviour switches, completion texts and the starting template.
import { area, button, checkbox, el, errorText, foldable, input, labelled, select } from './dom';
import type { AuthorPanel } from './author-panel';
import { applyPreset, PRESETS, SWITCHES, type PresetId, type Rec } from './model';
import { mediaChoices } from './step-editor';

const SWITCH_LABELS: Readonly<Record<(typeof SWITCHES)[number], string>> = {
  strictOrder: 'Strogi redoslijed koraka',
  persistLocal: 'Čuvaj stanje sudionika lokalno',
  logSelections: 'Bilježi odabire ćelija',
  feedbackEnabled: 'Povratne poruke',
  visibleValidation: 'Vidljiva validacija',
  showProgress: 'Prikaži napredak',
  showManualCheck: 'Gumb „Provjeri sada”',
  showExportButtons: 'Gumbi za izvoz zapisa',
  revealValidationCompletion: 'Prikaži završetak nakon validacije',
};

export function settingsSection(panel: AuthorPanel): HTMLElement {
  const doc = panel.doc;
  const d = panel.def;
  const s = d['settings'] as Rec;
  const ui = d['participantUI'] as Rec;
  const profile = d['instructorProfile'] as Rec;
  const { root, body } = foldable(doc, 'Aktivnost', panel.settingsOpen, (open) => (panel.settingsOpen = open));
  root.dataset['section'] = 'settings';
  root.querySelector('summary')?.append(el(doc, 'span', 'tavro-author-note', ` ${String(d['title'])} · ${String(d['activityId'])} · ${String(d['version'])}`));
  const set = (target: Rec, key: string, value: unknown) => {
    target[key] = value;
    panel.changed();
  };
  const fallback = (target: Rec, key: string, value: string, empty: string) => set(target, key, value.trim() === '' ? empty : value);
  body.append(
    labelled(doc, 'Naslov', input(doc, String(d['title']), (v) => fallback(d, 'title', v, 'Nova Calculate aktivnost'))),
    labelled(doc, 'ID aktivnosti', input(doc, String(d['activityId']), (v) => set(d, 'activityId', v.trim()))),
    labelled(doc, 'Verzija', input(doc, String(d['version']), (v) => fallback(d, 'version', v, '0.1'))),
  );
  const presets = el(doc, 'div', 'tavro-author-row tavro-author-presets');
  for (const id of Object.keys(PRESETS) as PresetId[]) {
    presets.append(
      button(doc, PRESETS[id].button, () => {
        applyPreset(d, id);
        panel.changed();
        panel.render();
        panel.status(PRESETS[id].summary);
      }),
    );
  }
  body.append(presets);
  body.append(
    labelled(
      doc,
      'Prikaz za sudionika',
      select(doc, [['standard', 'Standardni panel koraka'], ['instructorMessages', 'Samo poruke instruktora']], String(ui['mode']), (v) => {
        ui['mode'] = v;
        ui['hideStepContent'] = v === 'instructorMessages';
        panel.changed();
      }),
    ),
    labelled(doc, 'Vrata poruka', select(doc, [['none', 'Ne zaustavljaj tok'], ['opened', 'Neotvorena'], ['closed', 'Nezatvorena']], String(ui['messageGate']), (v) => set(ui, 'messageGate', v))),
    labelled(doc, 'Istek vrata (sekunde, 0 = neograničeno)', input(doc, String(Math.round(Number(ui['messageGateTimeoutMs']) / 1000) || 0), (v) => set(ui, 'messageGateTimeoutMs', Math.max(0, Math.floor(Number(v)) || 0) * 1000), 'number')),
    labelled(doc, 'Prag izloženosti mediju (%)', input(doc, String(ui['mediaExposureThresholdPercent'] ?? 0), (v) => set(ui, 'mediaExposureThresholdPercent', Math.min(100, Math.max(0, Number(v) || 0))), 'number')),
    checkbox(doc, 'Omogući ponovno otvaranje pročitanih poruka', ui['messageHistory'] !== false, (v) => set(ui, 'messageHistory', v)),
    labelled(doc, 'Ime instruktora', input(doc, String(profile['name']), (v) => fallback(profile, 'name', v, 'Instruktor'))),
    labelled(doc, 'Avatar', select(doc, mediaChoices(d, 'image').map(([id, name]) => [id ? `media:${id}` : '', name] as [string, string]), String(profile['avatar'] ?? ''), (v) => set(profile, 'avatar', v))),
    labelled(doc, 'Tekst obavijesti', input(doc, String(profile['notificationText']), (v) => fallback(profile, 'notificationText', v, 'Nova poruka od instruktora'))),
    labelled(doc, 'Napredovanje', select(doc, [['validated', 'Nakon validacije'], ['observe', 'Ručno, uz skrivenu validaciju']], String(s['progression']), (v) => set(s, 'progression', v))),
  );
  const switches = el(doc, 'div', 'tavro-author-switches');
  for (const key of SWITCHES) switches.append(checkbox(doc, SWITCH_LABELS[key], s[key] !== false, (v) => set(s, key, v)));
  body.append(switches);
  body.append(
    labelled(doc, 'Naslov završetka', input(doc, String(d['completeTitle']), (v) => fallback(d, 'completeTitle', v, 'Aktivnost je dovršena'))),
    labelled(doc, 'Tekst završetka', area(doc, String(d['completeText']), (v) => fallback(d, 'completeText', v, 'Svi koraci su završeni.'), 2)),
  );
  const template = el(doc, 'div', 'tavro-author-row');
  template.append(
    el(doc, 'span', 'tavro-author-note', d['initialWorkbook'] ? 'Početna radna knjiga: spremljena' : 'Početna radna knjiga: nije spremljena'),
    button(doc, 'Spremi trenutačnu radnu knjigu kao predložak', () => {
      let workbook: unknown;
      try {
        workbook = panel.env.bridge.workbook;
      } catch (error) {
        panel.status(`Radna knjiga nije dostupna: ${errorText(error)}`, true);
        return;
      }
      d['initialWorkbook'] = workbook;
      panel.changed();
      panel.render();
      panel.status('Trenutačna radna knjiga spremljena je kao početni predložak aktivnosti.');
    }),
    button(doc, 'Ukloni predložak', () => {
      delete d['initialWorkbook'];
      panel.changed();
      panel.render();
      panel.status('Početni predložak je uklonjen iz konfiguracije.');
    }),
  );
  body.append(template);
  return root;
}
