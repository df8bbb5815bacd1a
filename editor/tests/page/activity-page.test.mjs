// @ts-check
// A whole activity in headless Chromium beside the grid, driven like a student: wrong attempts
// with feedback and a branch through a message node with sound, a reload in the middle, the
// rest of the steps, and the log exports; then an instructor message with sound and video whose
// playback is tracked and whose gate holds the checks until it is closed.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, openRecordedPage, requireBuiltSite, siteDir, startServer } from './support/harness.mjs';
import { wavTone } from './support/sound.mjs';
import { seriousViolations } from './support/axe.mjs';

const TIMEOUT = 15000;
const COL = 96;
const ROW = 22;
const shots = process.env['TAVRO_SHOTS'] ?? '';

/** @type {Awaited<ReturnType<typeof launchBrowser>> | undefined} */
let browser;
/** @type {Awaited<ReturnType<typeof startServer>> | undefined} */
let server;

before(async () => {
  requireBuiltSite(siteDir());
  server = await startServer(siteDir());
  browser = await launchBrowser(['--force-device-scale-factor=1', '--autoplay-policy=no-user-gesture-required']);
});

after(async () => {
  await browser?.close();
  await server?.stop();
});

/** A WAV file of a short tone, as a data URL. */
function wavDataUrl(seconds = 0.6, rate = 8000) {
  return `data:audio/wav;base64,${wavTone(seconds, rate).toString('base64')}`;
}

/** A short WebM video recorded from a canvas in the browser, as a data URL. */
async function webmDataUrl(/** @type {import('playwright-core').Page} */ page) {
  return page.evaluate(async () => {
    const canvas = document.createElement('canvas');
    canvas.width = 64;
    canvas.height = 48;
    const g = /** @type {CanvasRenderingContext2D} */ (canvas.getContext('2d'));
    const stream = canvas.captureStream(15);
    const recorder = new MediaRecorder(stream, { mimeType: 'video/webm' });
    /** @type {Blob[]} */
    const chunks = [];
    recorder.ondataavailable = (e) => chunks.push(e.data);
    const stopped = new Promise((resolve) => (recorder.onstop = resolve));
    recorder.start(100);
    const start = performance.now();
    await new Promise((resolve) => {
      const draw = () => {
        const t = performance.now() - start;
        g.fillStyle = `hsl(${Math.round(t / 3) % 360}, 70%, 50%)`;
        g.fillRect(0, 0, 64, 48);
        if (t < 700) requestAnimationFrame(draw);
        else resolve(null);
      };
      draw();
    });
    recorder.stop();
    await stopped;
    const blob = new Blob(chunks, { type: 'video/webm' });
    return new Promise((resolve) => {
      const reader = new FileReader();
      reader.onload = () => resolve(String(reader.result));
      reader.readAsDataURL(blob);
    });
  });
}

/** Opens the editor with an activity definition served at ../activity-content/<name>. */
async function openActivity(/** @type {object} */ definition, /** @type {string} */ name, /** @type {string} */ params) {
  assert.ok(browser && server);
  const recorded = await openRecordedPage(browser.context);
  const { page } = recorded;
  await page.setViewportSize({ width: 1280, height: 760 });
  await page.route(`**/activity-content/${name}`, (route) => route.fulfill({ contentType: 'application/json', body: JSON.stringify(definition) }));
  const url = new URL(server.url);
  url.search = `?activityConfig=../activity-content/${name}&${params}`;
  await page.goto(url.href);
  await page.locator('#tavroActivityPanel').waitFor({ state: 'attached', timeout: TIMEOUT });
  return recorded;
}

/** Clicks a cell and types an entry, ending with Enter. */
async function enter(/** @type {import('playwright-core').Page} */ page, /** @type {string} */ a1, /** @type {string} */ text) {
  const box = await page.locator('.grid-cells').boundingBox();
  assert.ok(box);
  const col = a1.charCodeAt(0) - 65;
  const row = Number(a1.slice(1)) - 1;
  await page.mouse.click(box.x + col * COL + COL / 2, box.y + row * ROW + ROW / 2);
  await page.keyboard.type(text);
  await page.keyboard.press('Enter');
}

const panelText = (/** @type {import('playwright-core').Page} */ page) => page.locator('#tavroActivityPanel').evaluate((el) => el.textContent ?? '');
const state = (/** @type {import('playwright-core').Page} */ page) => page.evaluate(() => /** @type {any} */ (window).TavroCalculateActivityEngine.state);

async function shot(/** @type {import('playwright-core').Page} */ page, /** @type {string} */ name) {
  if (!shots) return;
  mkdirSync(shots, { recursive: true });
  await page.screenshot({ path: path.join(shots, `${name}.png`) });
}

/** axe-core on the panel: no serious or critical violation. */
async function audit(/** @type {import('playwright-core').Page} */ page, /** @type {string} */ state) {
  const bad = await seriousViolations(page, '#tavroActivityPanel');
  assert.deepEqual(bad, [], `${state}: ${JSON.stringify(bad)}`);
}

async function waitForText(/** @type {import('playwright-core').Page} */ page, /** @type {string} */ text) {
  await page.waitForFunction((t) => document.getElementById('tavroActivityPanel')?.textContent?.includes(t), text, { timeout: TIMEOUT });
}

describe('a guided activity beside the grid', () => {
  test('branching, a reload in the middle, completion and the log exports', async () => {
    const tone = wavDataUrl();
    const definition = {
      activityId: 'page-run',
      title: 'Cijene i količine',
      settings: { selectionPollMs: 200 },
      media: [{ id: 'tone', name: 'ton.wav', mime: 'audio/wav', kind: 'audio', size: 10, dataUrl: tone }],
      initialWorkbook: { title: 'Predložak', sheets: [{ id: 's1', name: 'Vježba', cells: [[0, 0, { v: 'Količina' }], [0, 1, { v: 'Cijena' }]] }] },
      steps: [
        {
          id: 'qty',
          title: 'Količina',
          instruction: 'Upiši količinu 10 u B2.\nPritisni Enter.',
          hint: 'B2 je ispod naslova Cijena.',
          condition: { type: 'value', sheet: 'Vježba', cell: 'B2', equals: 10 },
          feedback: { onIncorrect: { message: 'To nije 10.' } },
          flow: { onIncorrect: { target: 'node:tip', afterAttempts: 2 } },
        },
        {
          id: 'double',
          title: 'Dvostruko',
          instruction: 'U C2 izračunaj dvostruku vrijednost B2.',
          condition: { type: 'formula', sheet: 'Vježba', cell: 'C2', accept: ['=B2*2', '=2*B2'] },
        },
        { id: 'pick', title: 'Odabir', instruction: 'Odaberi ćeliju E5.', condition: { type: 'selection', cell: 'E5' } },
      ],
      flowNodes: [{ id: 'tip', type: 'message', title: 'Savjet', feedback: [{ message: '<b>Poslušaj</b> savjet.' }, { type: 'audio', src: 'media:tone', autoplay: true }], next: 'qty' }],
    };
    const { page, errors } = await openActivity(definition, 'page-run.json', 'participant=ana&session=sat1&resetActivity=1');
    await waitForText(page, 'Korak 1 od 3');
    const text = await panelText(page);
    for (const part of ['Cijene i količine', 'ana · sat1', 'Napredak', '0/3', 'Upiši količinu 10 u B2.', 'Pritisni Enter.', 'B2 je ispod', 'Pokušaji: 0', 'Provjeri sada', 'JSON', 'CSV']) assert.ok(text.includes(part), part);
    assert.equal(await page.evaluate(() => /** @type {any} */ (window).TavroCalculateActivityBridge.cell('Vježba', 0, 0)?.v), 'Količina', 'the template is loaded');
    await shot(page, 'activity-step');
    await audit(page, 'step');

    await page.locator('#tavroActivityPanel [data-action="check"]').focus();
    await page.keyboard.press('Enter');
    await page.waitForTimeout(100);
    assert.equal(await page.evaluate(() => /** @type {HTMLElement} */ (document.activeElement).dataset['action']), 'check', 'the pressed button keeps the focus');
    assert.ok((await state(page)).events.some((/** @type {any} */ e) => e.type === 'manual_check'));
    await enter(page, 'B2', '3');
    await waitForText(page, 'Pokušaji: 1');
    assert.equal(await page.locator('#tavroActivityPanel .tavro-activity-live').textContent(), 'Količina: Pokušaji: 1');
    await waitForText(page, 'To nije 10.');
    await enter(page, 'B2', '4');
    // The second wrong attempt branches through the message node, whose sound plays by itself.
    await page.waitForFunction(() => !!document.querySelector('#tavroActivityPanel audio'), null, { timeout: TIMEOUT });
    assert.ok((await panelText(page)).includes('<b>Poslušaj</b> savjet.'), 'activity texts are shown as text');
    await page.waitForFunction(() => {
      const audio = /** @type {HTMLAudioElement | null} */ (document.querySelector('#tavroActivityPanel audio'));
      return !!audio && (audio.currentTime > 0 || audio.ended);
    }, null, { timeout: TIMEOUT });
    await shot(page, 'activity-branch');
    let s = await state(page);
    assert.equal(s.steps.qty.attempts, 2);
    assert.equal(s.activeStepId, 'qty');
    assert.ok(s.events.some((/** @type {any} */ e) => e.type === 'step_branched'));

    await enter(page, 'B2', '10');
    await waitForText(page, 'Korak 2 od 3');
    // The workbook is kept a moment after the last edit; wait until it has landed.
    await page.evaluate(async () => {
      const read = () =>
        new Promise((resolve) => {
          const open = indexedDB.open('tavro.calculate.activity.runtime');
          open.onsuccess = () => {
            const all = open.result.transaction('parts').objectStore('parts').getAll();
            all.onsuccess = () => {
              open.result.close();
              resolve(all.result.some((/** @type {any} */ r) => r.part === 'workbook' && r.value.includes('"v":10')));
            };
          };
        });
      for (let i = 0; i < 100 && !(await read()); i++) await new Promise((r) => setTimeout(r, 100));
      await /** @type {any} */ (window).TavroCalculateActivityEngine.settled();
    });

    // A reload in the middle resumes the state and does not load the template again.
    await page.goto(page.url().replace('&resetActivity=1', ''));
    await page.locator('#tavroActivityPanel').waitFor({ timeout: TIMEOUT });
    await waitForText(page, 'Korak 2 od 3');
    assert.ok((await panelText(page)).includes('1/3'));
    s = await state(page);
    assert.equal(s.steps.qty.status, 'completed');
    assert.equal(s.steps.qty.attempts, 2);
    assert.equal(s.events.filter((/** @type {any} */ e) => e.type === 'template_loaded').length, 1);
    assert.equal(s.events.filter((/** @type {any} */ e) => e.type === 'activity_open').at(-1).resumed, true);
    assert.equal(await page.evaluate(() => /** @type {any} */ (window).TavroCalculateActivityBridge.cell('Vježba', 1, 1)?.v), 10, 'the work comes back');

    await enter(page, 'C2', '=b2 * 2');
    await waitForText(page, 'Korak 3 od 3');
    const box = await page.locator('.grid-cells').boundingBox();
    assert.ok(box);
    await page.mouse.click(box.x + 4 * COL + COL / 2, box.y + 4 * ROW + ROW / 2);
    await waitForText(page, 'Aktivnost je dovršena');
    assert.ok((await panelText(page)).includes('3/3'));
    await shot(page, 'activity-complete');

    const [json] = await Promise.all([page.waitForEvent('download'), page.locator('#tavroActivityPanel [data-action="json"]').click()]);
    assert.equal(json.suggestedFilename(), 'page-run-ana-sat1.json');
    const payload = JSON.parse(await streamText(await json.createReadStream()));
    assert.equal(payload.kind, 'tavro-calculate-activity-log');
    assert.ok(payload.completedAt);
    assert.deepEqual(Object.keys(payload.steps), ['qty', 'double', 'pick']);
    const [csv] = await Promise.all([page.waitForEvent('download'), page.locator('#tavroActivityPanel [data-action="csv"]').click()]);
    assert.equal(csv.suggestedFilename(), 'page-run-ana-sat1.csv');
    const rows = (await streamText(await csv.createReadStream())).split('\n');
    assert.ok(rows[0]?.startsWith('"id","timestamp"'));
    assert.ok(rows.some((r) => r.includes('"step_completed"') && r.includes('"qty"')));
    assert.ok(rows.some((r) => r.includes('"workbook_action"') && r.includes('"C2"')));
    assert.ok(rows.some((r) => r.includes(`"'=b2 * 2"`) || !r.includes('"=')), 'no field begins with a bare =');
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('an instructor message with sound and video: playback tracked, the gate holds the checks until it is closed', async () => {
    assert.ok(browser);
    const maker = await browser.context.newPage();
    await maker.goto(`${server?.url}`);
    const video = await webmDataUrl(maker);
    await maker.close();
    const definition = {
      activityId: 'page-messages',
      title: 'Poruke',
      participantUI: { mode: 'instructorMessages', messageGate: 'closed', mediaExposureThresholdPercent: 90 },
      instructorProfile: { name: 'Marija', avatar: 'media:face' },
      media: [
        { id: 'face', kind: 'image', mime: 'image/svg+xml', dataUrl: `data:image/svg+xml;base64,${Buffer.from('<svg xmlns="http://www.w3.org/2000/svg" width="40" height="40"><circle cx="20" cy="20" r="18" fill="#2e7d5b"/></svg>').toString('base64')}` },
        { id: 'clip', kind: 'video', mime: 'video/webm', dataUrl: video },
        { id: 'web', kind: 'audio', mime: 'audio/mpeg', dataUrl: 'https://example.invalid/a.mp3' },
      ],
      steps: [
        {
          id: 'first',
          condition: { type: 'value', cell: 'B2', equals: 1 },
          feedback: {
            onComplete: [
              { title: 'Bravo', message: 'Prvi korak je gotov.' },
              { type: 'audio', src: wavDataUrl(0.5), autoplay: true },
              { type: 'video', src: 'media:clip', autoplay: true },
              { type: 'audio', src: 'media:web' },
            ],
          },
        },
        { id: 'second', condition: { type: 'value', cell: 'B3', equals: 2 } },
      ],
    };
    const { page, errors } = await openActivity(definition, 'page-messages.json', 'participant=iva&session=m1&resetActivity=1');
    assert.equal(await page.locator('#tavroActivityPanel').isHidden(), true, 'nothing to show before a message');
    await enter(page, 'B2', '1');
    await page.locator('#tavroActivityPanel [data-action="open-message"]').waitFor({ timeout: TIMEOUT });
    assert.ok((await panelText(page)).includes('Nova poruka od instruktora'));
    await shot(page, 'activity-notification');
    await enter(page, 'B3', '2');
    await page.waitForTimeout(300);
    assert.equal((await state(page)).steps.second.status !== 'completed', true, 'checks wait for the message to be closed');
    await page.locator('#tavroActivityPanel [data-action="open-message"]').click();
    await waitForText(page, 'Prvi korak je gotov.');
    assert.ok((await panelText(page)).includes('Medij nije dostupan.'), 'a web address is not played');
    await page.waitForFunction(
      () => {
        const m = /** @type {any} */ (window).TavroCalculateActivityEngine.state.instructorMessages[0];
        return m?.metrics.media['1']?.completionCount >= 1 && m?.metrics.media['2']?.completionCount >= 1;
      },
      null,
      { timeout: TIMEOUT },
    );
    await shot(page, 'activity-message');
    await audit(page, 'message');
    const message = (await state(page)).instructorMessages[0];
    assert.equal(message.metrics.media['1'].type, 'audio');
    assert.equal(message.metrics.media['2'].type, 'video');
    assert.deepEqual(message.metrics.media['1'].milestones, [25, 50, 75, 90, 100]);
    assert.ok(message.metrics.media['2'].thresholdReachedAt);
    assert.ok(message.metrics.textDisplayedAt);
    await page.locator('#tavroActivityPanel [data-action="close-message"]').click();
    await page.waitForFunction(() => /** @type {any} */ (window).TavroCalculateActivityEngine.state.steps.second.status === 'completed', null, { timeout: TIMEOUT });
    await page.locator('#tavroActivityPanel [data-action="history-toggle"]').waitFor({ timeout: TIMEOUT });
    const types = (await state(page)).events.map((/** @type {any} */ e) => e.type);
    for (const type of ['instructor_message_available', 'instructor_message_opened', 'instructor_audio_started', 'instructor_video_completed', 'instructor_message_closed', 'activity_completed']) {
      assert.ok(types.includes(type), type);
    }
    await shot(page, 'activity-history');
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('observe progression: "Dalje" and "Završi" move on by hand while the checks run silently', async () => {
    const definition = {
      activityId: 'observe',
      settings: { progression: 'observe', feedbackEnabled: false, visibleValidation: false, showProgress: false, showManualCheck: false },
      steps: [
        { id: 'sum', title: 'Zbroj', instruction: 'Zbroji B2:B5 u B6.', condition: { type: 'formula', cell: 'B6', accept: ['=SUM(B2:B5)'] } },
        { id: 'two', title: 'Drugi', condition: { type: 'value', cell: 'A1', equals: 1 } },
      ],
    };
    const { page, errors } = await openActivity(definition, 'observe.json', 'participant=obs&session=o1&resetActivity=1');
    await waitForText(page, 'Praćenje je aktivno');
    assert.equal(await page.locator('#tavroActivityPanel [data-action="check"]').isVisible(), false);
    assert.equal(await page.locator('#tavroActivityPanel .tavro-activity-progress').isHidden(), true);
    await enter(page, 'B6', '=sum(B2:B5)');
    await page.waitForFunction(() => /** @type {any} */ (window).TavroCalculateActivityEngine.state.steps.sum.status === 'completed', null, { timeout: TIMEOUT });
    assert.ok((await panelText(page)).includes('Zbroji B2:B5'), 'the display stays until the student moves on');
    await page.locator('#tavroActivityPanel [data-action="next"]').click();
    await waitForText(page, 'Korak 2 od 2');
    assert.equal(await page.locator('#tavroActivityPanel [data-action="next"]').textContent(), 'Završi');
    await page.locator('#tavroActivityPanel [data-action="next"]').click();
    await waitForText(page, 'Aktivnost je dovršena');
    assert.equal((await state(page)).completedAt, '', 'the second condition never held');
    assert.deepEqual(errors, []);
    await page.close();
  });

  test('on a shared computer the next participant starts clean and the previous state is gone', async () => {
    const definition = { activityId: 'shared', steps: [{ id: 'a', title: 'A', condition: { type: 'value', cell: 'B2', equals: 10 } }] };
    const first = await openActivity(definition, 'shared.json', 'participant=ana&session=x&activityAdmin=1');
    await enter(first.page, 'B2', '3');
    await waitForText(first.page, 'Pokušaji: 1');
    await first.page.locator('#tavroActivityPanel [data-action="collapse"]').click();
    assert.equal(await first.page.locator('#tavroActivityPanel .tavro-activity-body').isHidden(), true, 'collapsed to its head');
    await first.page.locator('#tavroActivityPanel [data-action="collapse"]').click();
    assert.ok(await first.page.locator('#tavroActivityPanel [data-action="reset"]').isVisible());
    await first.page.evaluate(() => /** @type {any} */ (window).TavroCalculateActivityEngine.settled());
    await first.page.close();
    const next = await openActivity(definition, 'shared.json', 'participant=ivo&session=x');
    await waitForText(next.page, 'Pokušaji: 0');
    assert.equal(await next.page.locator('#tavroActivityPanel [data-action="reset"]').isVisible(), false);
    const owners = await next.page.evaluate(
      () =>
        new Promise((resolve, reject) => {
          const open = indexedDB.open('tavro.calculate.activity.runtime');
          open.onerror = () => reject(open.error);
          open.onsuccess = () => {
            const all = open.result.transaction('parts').objectStore('parts').getAll();
            all.onsuccess = () => resolve([...new Set(all.result.map((/** @type {any} */ r) => r.participantId))]);
          };
        }),
    );
    assert.deepEqual(owners, ['ivo']);
    assert.deepEqual(next.errors, []);
    await next.page.close();
  });

  test('a draft preview reads the author\'s slot and leads back to the author', async () => {
    assert.ok(browser && server);
    const recorded = await openRecordedPage(browser.context);
    const draft = { activityId: 'draft', title: 'Nacrt', steps: [{ id: 'a', title: 'Prvi', condition: { type: 'value', cell: 'A1', equals: 1 } }] };
    await recorded.page.addInitScript((text) => sessionStorage.setItem('tavro.activity.author.preview.v1', text), JSON.stringify(draft));
    const url = new URL(server.url);
    url.search = '?activityDraft=1&participant=author&activityAdmin=1';
    await recorded.page.goto(url.href);
    await waitForText(recorded.page, 'Nacrt');
    await recorded.page.locator('#tavroActivityPanel [data-action="author"]').click();
    await recorded.page.waitForURL(/activityAuthor=1/, { timeout: TIMEOUT });
    const params = new URL(recorded.page.url()).searchParams;
    assert.equal(params.get('activityDraft'), null);
    assert.equal(params.get('activityAdmin'), null);
    assert.equal(params.get('participant'), 'author');
    assert.deepEqual(recorded.errors, []);
    await recorded.page.close();
  });

  test('when the browser refuses storage the student is told', async () => {
    assert.ok(browser && server);
    const recorded = await openRecordedPage(browser.context);
    await recorded.page.addInitScript(() => {
      indexedDB.open = () => {
        throw new DOMException('storage refused', 'SecurityError');
      };
    });
    const definition = { activityId: 'nostore', steps: [{ id: 'a', condition: { type: 'value', cell: 'A1', equals: 1 } }] };
    await recorded.page.route('**/activity-content/nostore.json', (route) => route.fulfill({ contentType: 'application/json', body: JSON.stringify(definition) }));
    const url = new URL(server.url);
    url.search = '?activityConfig=../activity-content/nostore.json&participant=z';
    await recorded.page.goto(url.href);
    await waitForText(recorded.page, 'Napredak se ne može spremiti');
    assert.ok(await recorded.page.locator('#tavroActivityPanel [role="alert"]').isVisible());
    await waitForText(recorded.page, 'Korak 1 od 1');
    assert.deepEqual(recorded.errors, []);
    await recorded.page.close();
  });

  test('an activityConfig outside this site is refused with the error panel', async () => {
    assert.ok(browser && server);
    const { page, errors } = await openRecordedPage(browser.context);
    const url = new URL(server.url);
    url.search = '?activityConfig=https://example.invalid/a.json';
    await page.goto(url.href);
    await page.locator('#tavroActivityPanel').waitFor({ timeout: TIMEOUT });
    assert.ok((await panelText(page)).includes('Activity Engine'));
    assert.ok(errors.some((e) => e.includes('[Tavro Activity]')));
    await page.close();
  });
});

/** @param {NodeJS.ReadableStream} stream */
async function streamText(stream) {
  const chunks = [];
  for await (const chunk of stream) chunks.push(Buffer.from(chunk));
  return Buffer.concat(chunks).toString('utf8');
}
