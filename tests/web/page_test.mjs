// The browser build played as a player would: the page opens on the title, a key starts
// a game, the arrows move the ship, Esc ends it with the farewell line and the page
// offers another game, and the Recording button saves its keys; the best times live in
// the browser's storage and come back through the game after a reload; the settings
// panel, and the picture drawn by the game's own reading of the settings; the keys the
// page leaves to the browser; a browser that refuses storage still gets a game; a
// gamepad plays too.
//
// usage: node tests/web/page_test.mjs SITE_DIR [SHOT_DIR]
// exit 0 when every check holds, 1 otherwise (each failure says what was expected).
//
// The helpers below (the static server, the browser, the page watcher, the checks) are
// shared with replay_test.mjs, records_test.mjs and bench/web_bench.mjs.

import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const CONTENT_TYPES = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.mjs': 'text/javascript; charset=utf-8',
    '.wasm': 'application/wasm',
    '.css': 'text/css; charset=utf-8',
    '.json': 'application/json',
    '.png': 'image/png',
    '.svg': 'image/svg+xml',
    '.ico': 'image/x-icon',
    '.txt': 'text/plain; charset=utf-8',
};

// Serves a directory on 127.0.0.1 and a free port; resolves to { url, close() }.
export function serveSite(dir) {
    const root = path.resolve(dir);
    if (!fs.existsSync(path.join(root, 'index.html'))) {
        return Promise.reject(new Error(`${dir} has no index.html: build the site first`));
    }
    const server = http.createServer((req, res) => {
        let name;
        try {
            name = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
        } catch {
            res.writeHead(400).end();
            return;
        }
        if (name.endsWith('/')) name += 'index.html';
        const file = path.join(root, name);
        if (file !== root && !file.startsWith(root + path.sep)) {
            res.writeHead(403).end();
            return;
        }
        fs.readFile(file, (err, body) => {
            if (err) {
                res.writeHead(404, { 'Content-Type': 'text/plain' }).end(`${name} not found`);
                return;
            }
            res.writeHead(200, {
                'Content-Type': CONTENT_TYPES[path.extname(file).toLowerCase()] ?? 'application/octet-stream',
                'Content-Length': body.length,
                'Cache-Control': 'no-store',
            });
            res.end(req.method === 'HEAD' ? undefined : body);
        });
    });
    return new Promise((resolve, reject) => {
        server.once('error', reject);
        server.listen(0, '127.0.0.1', () => {
            const { port } = server.address();
            resolve({
                url: `http://127.0.0.1:${port}`,
                close: () => new Promise((done) => {
                    server.closeAllConnections?.();
                    server.close(() => done());
                }),
            });
        });
    });
}

export const CHROMIUM_ARGS = [
    '--no-sandbox',
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--autoplay-policy=no-user-gesture-required',
];

// Debian's chromium, driven by playwright-core (which never downloads a browser of its own).
export async function launchBrowser() {
    let chromium;
    try {
        ({ chromium } = await import('playwright-core'));
    } catch {
        throw new Error('playwright-core is missing: run scripts/install-web-deps.sh');
    }
    const executablePath = '/usr/bin/chromium';
    if (!fs.existsSync(executablePath)) throw new Error(`${executablePath} is missing: run scripts/install-web-deps.sh`);
    return chromium.launch({ executablePath, headless: true, args: CHROMIUM_ARGS });
}

// What a page said: its console, its uncaught errors, its terminal.
export function watchPage(page) {
    const console_ = [];
    const errors = [];
    page.on('console', (m) => console_.push(`console.${m.type()}: ${m.text()}`));
    page.on('pageerror', (e) => errors.push(e.message));
    return {
        console: console_,
        errors,
        async terminal() {
            return page.evaluate(() => window.Module?.zkPage?.lines?.() ?? []).catch(() => []);
        },
        tail() {
            return console_.slice(-15).join('\n') || '(nothing)';
        },
    };
}

// ---------------------------------------------------------------------------------------
// The checks.

const FAREWELL = 'THANKS FOR PLAYING "KRAVENTOLIMUS ZANDORK" !!!';
const NO_RECORDS = 'f'.repeat(40); // "best" with no record: 65535 for each of the ten missions
// Mission 1 done in 0x0123, mission 10 in 0x0456 (16-bit little-endian each), none between.
const RECORD = '2301' + 'ffff'.repeat(8) + '5604';
// The ship's light blue on the VGA palette; nothing else in the first seconds of mission
// one has it, so its pixels say where the ship is.
const SHIP_COLOUR = [0x6d, 0xaa, 0xff];
const PLAY_ROWS = 150; // the status panel lies below

export class Failure extends Error {}

export function check(condition, message) {
    if (!condition) throw new Failure(message);
}

export async function waitFor(page, fn, arg, timeout, what) {
    try {
        await page.waitForFunction(fn, arg, { timeout, polling: 50 });
    } catch (e) {
        if (e instanceof Failure) throw e;
        throw new Failure(`${what} (waited ${timeout / 1000} s)`);
    }
}

// The newest frame the game presented, as a plain array of RGBA bytes.
export async function frameBytes(page) {
    const b64 = await page.evaluate(() => {
        const bytes = Module.zkPage.frameBytes();
        let s = '';
        for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
        return btoa(s);
    });
    return Buffer.from(b64, 'base64');
}

function colourCount(bytes) {
    const seen = new Set();
    for (let i = 0; i < bytes.length; i += 4) seen.add((bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2]);
    return seen.size;
}

export function findShip(bytes) {
    let n = 0;
    let sumX = 0;
    let sumY = 0;
    for (let y = 0; y < PLAY_ROWS; ++y) {
        for (let x = 0; x < 320; ++x) {
            const o = (y * 320 + x) * 4;
            if (bytes[o] === SHIP_COLOUR[0] && bytes[o + 1] === SHIP_COLOUR[1] && bytes[o + 2] === SHIP_COLOUR[2]) {
                ++n;
                sumX += x;
                sumY += y;
            }
        }
    }
    return n >= 8 ? { x: sumX / n, y: sumY / n, pixels: n } : null;
}

// The ship standing still for a second and a half with no key held: it rises over the
// mission's banner first, and after a move it glides on to its next resting place.
export async function shipAtRest(page, what) {
    const deadline = Date.now() + 30_000;
    let at = null;
    let since = Date.now();
    for (;;) {
        // While the mission's colours fade in, some other colour passes through the
        // ship's for a moment: only a ship that stays counts.
        const now = findShip(await frameBytes(page));
        if (!now) {
            at = null;
        } else if (!at || Math.abs(now.x - at.x) > 0.5 || Math.abs(now.y - at.y) > 0.5) {
            at = now;
            since = Date.now();
        } else if (Date.now() - since >= 1500) {
            return at;
        }
        check(Date.now() < deadline, at
            ? `${what}: the ship never stood still with no key held (is this the demo?)`
            : `${what}: the ship is not in the picture`);
        await page.waitForTimeout(100);
    }
}

// What the page handed the game: a mark now, and the events [kind, a, b, time] since.
async function inputMark(page) {
    return page.evaluate(() => Module.zkPage.stats().inputEvents);
}

async function inputSince(page, mark) {
    return page.evaluate((m) => Module.zkPage.inputLog(m), mark);
}

export async function presents(page) {
    return page.evaluate(() => Module.zkPage.stats().presents);
}

// The first picture, and then the title standing still: its reveal is over and a key
// now counts.
export async function waitForTitle(page, what, afterPresents = 0) {
    await waitFor(page, (after) => {
        const z = window.Module?.zkPage;
        if (!z || z.stats().presents <= after) return false;
        const b = z.frameBytes();
        for (let i = 0; i < b.length; i += 4) if (b[i] | b[i + 1] | b[i + 2]) return true;
        return false;
    }, afterPresents, 60_000, `${what}: the game showed no picture but black`);
    let last = await frameBytes(page);
    let steadySince = Date.now();
    const deadline = Date.now() + 20_000;
    while (Date.now() - steadySince < 600) {
        check(Date.now() < deadline, `${what}: the title never stood still`);
        await page.waitForTimeout(100);
        const now = await frameBytes(page);
        if (!now.equals(last)) {
            last = now;
            steadySince = Date.now();
        }
    }
    return last;
}

// The visible canvas: drawn, not black, the shape it should have, centred on the stage.
async function canvasReport(page) {
    return page.evaluate(() => {
        const c = document.getElementById('zk-canvas');
        const s = document.getElementById('zk-stage').getBoundingClientRect();
        const r = c.getBoundingClientRect();
        const pixels = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
        let lit = 0;
        for (let i = 0; i < pixels.length; i += 4) if (pixels[i] | pixels[i + 1] | pixels[i + 2]) ++lit;
        return {
            width: r.width, height: r.height, lit,
            left: r.left - s.left, right: s.right - r.right, top: r.top - s.top, bottom: s.bottom - r.bottom,
            stageWidth: s.width, stageHeight: s.height,
        };
    });
}

function checkShape(c, ratio, what) {
    check(Math.abs(c.width / c.height - ratio) < 0.02,
        `${what}: the picture is ${c.width.toFixed(1)} x ${c.height.toFixed(1)}, not ${ratio === 1.6 ? 'square pixels (16:10)' : '4:3'}`);
    check(Math.abs(c.left - c.right) <= 1.5 && Math.abs(c.top - c.bottom) <= 1.5,
        `${what}: the picture is not centred (margins left ${c.left}, right ${c.right}, top ${c.top}, bottom ${c.bottom})`);
    check(Math.min(c.left + c.right, c.top + c.bottom) <= 2,
        `${what}: the picture does not fill the stage (${c.width} x ${c.height} in ${c.stageWidth} x ${c.stageHeight})`);
}

// Asks done() every 50 ms until it answers, failing with `what` after timeout ms.
async function pollUntil(page, done, timeout, what) {
    const deadline = Date.now() + timeout;
    for (;;) {
        const result = await done();
        if (result) return result;
        check(Date.now() < deadline, what);
        await page.waitForTimeout(50);
    }
}

// Holds a key until the page shows what it should, then lets it go.
async function holdUntil(page, key, done, timeout, what) {
    await page.keyboard.down(key);
    try {
        return await pollUntil(page, done, timeout, what);
    } finally {
        await page.keyboard.up(key);
    }
}

export async function terminalHas(page, text) {
    return page.evaluate((t) => Module.zkPage.lines().some((l) => l.includes(t)), text);
}

export async function stored(page, name) {
    return page.evaluate((n) => localStorage.getItem('zandork/' + n), name);
}

export async function endWithEsc(page, what) {
    await holdUntil(page, 'Escape', () => page.evaluate(() => Module.zkPage.endedShown()), 15_000,
        `${what}: Esc did not end the game (no "play again")`);
    check(await terminalHas(page, FAREWELL), `${what}: the terminal lacks the farewell line ${FAREWELL}`);
    const code = await page.evaluate(() => Module.zkPage.exitCode());
    check(code === 0, `${what}: the game ended with exit code ${code}, not 0`);
    check(await page.isVisible('#zk-again'), `${what}: the "play again" overlay is not shown`);
}

async function play(context, shotDir, say) {
    const page = await context.newPage();
    const watch = watchPage(page);
    await page.goto(`${context.siteUrl}/index.html`);

    // The title.
    await waitForTitle(page, 'the title');
    const firstMs = await page.evaluate(() => Module.zkPage.firstPictureMs);
    check(typeof firstMs === 'number', 'the page recorded no time of the first picture');
    const title = await canvasReport(page);
    check(title.lit > 0, 'the title: the visible canvas is black though the game presented a picture');
    checkShape(title, 4 / 3, 'the title');
    check(await page.isVisible('#zk-start'), 'the "click or press a key to start" note is not shown before any key');
    const titleShot = path.join(shotDir, 'title.png');
    await page.screenshot({ path: titleShot });
    say(`the title shows (first picture at ${firstMs.toFixed(0)} ms), 4:3, centred: ${titleShot}`);

    // A game: Space leaves the title, the ship shows and follows the arrows. The ship
    // must stand still while no key is held and go where the arrows send it: the demo,
    // which the title runs when no key comes, flies the same ship on its own.
    const logBefore = await inputMark(page);
    await holdUntil(page, 'Space', async () => findShip(await frameBytes(page)), 20_000,
        'Space at the title started no game (no ship in the picture)');
    const spaceSent = await inputSince(page, logBefore);
    check(spaceSent.some((e) => e[0] === 1 && e[1] === 44 && e[2] === 1),
        `Space did not reach the game as key 44 going down (sent ${JSON.stringify(spaceSent)})`);
    check(!(await page.isVisible('#zk-start')), 'the "press a key to start" note stays after a key');
    const rest = await shipAtRest(page, 'after the start');
    const right = await holdUntil(page, 'ArrowRight', async () => {
        const s = findShip(await frameBytes(page));
        return s && s.x > rest.x + 20 ? s : null;
    }, 15_000, `ArrowRight did not move the ship right (it stayed near x ${rest.x.toFixed(0)})`);
    const stopped = await shipAtRest(page, 'after ArrowRight');
    check(stopped.x > rest.x + 20, `the ship went right and then back to x ${stopped.x.toFixed(0)} on its own`);
    await holdUntil(page, 'ArrowLeft', async () => {
        const s = findShip(await frameBytes(page));
        return s && s.x < stopped.x - 20 ? s : null;
    }, 15_000, `ArrowLeft did not move the ship left (it stayed near x ${stopped.x.toFixed(0)})`);
    const left = await shipAtRest(page, 'after ArrowLeft');
    check(left.x < stopped.x - 20, `the ship went left and then back to x ${left.x.toFixed(0)} on its own`);
    say(`a game: Space started it; the ship stood at x ${rest.x.toFixed(0)}, went right to ${stopped.x.toFixed(0)}, left to ${left.x.toFixed(0)}, and stood still between`);
    const playShot = path.join(shotDir, 'play.png');
    await page.screenshot({ path: playShot });
    say(`play: ${playShot}`);
    const scroll = await page.evaluate(() => [window.scrollX, window.scrollY, document.scrollingElement.scrollTop]);
    check(scroll.every((v) => v === 0), `the keys scrolled the page (${scroll})`);

    // The speaker reaches the worklet and the worklet plays it.
    await waitFor(page, () => Module.zkPage.audioState() === 'running' && Module.zkPage.audioQueuedMs() > 0,
        null, 15_000, `no sound queued in play (audio ${await page.evaluate(() => Module.zkPage.audioState())})`);
    await waitFor(page, () => Module.zkPage.stats().audioQueueMs.n > 0, null, 15_000, 'the sound worklet never reported its queue');
    const queue = await page.evaluate(() => Module.zkPage.stats().audioQueueMs);
    check(queue.max < 1000, `the sound queue grew to ${queue.max.toFixed(0)} ms`);
    say(`sound: the context runs, the worklet plays the queue (${queue.min.toFixed(1)} to ${queue.max.toFixed(1)} ms so far)`);

    // Esc ends it with the farewell line; "best" is written, no records yet.
    await endWithEsc(page, 'play');
    const best = await stored(page, 'best');
    check(best !== null && (await page.evaluate(() => Module.zkPage.bestHex())) === best,
        `the game ended but did not store its best times under zandork/best (${best})`);
    check(/^[0-9a-f]{40}$/i.test(best), `zandork/best holds ${JSON.stringify(best)}, not 40 hex digits (20 bytes)`);
    check(best.toLowerCase() === NO_RECORDS, `a game without a mission won stored best ${best}, not ${NO_RECORDS}`);
    say('Esc: the farewell line, "press a key to play again", best stored as 40 hex digits');

    // The Recording button saves the keys of that game as the headless runner reads them.
    const [download] = await Promise.all([
        page.waitForEvent('download', { timeout: 10_000 }).catch(() => null),
        page.click('#zk-recording'),
    ]);
    check(download !== null, `the Recording button saved nothing (the terminal says ${JSON.stringify(await watch.terminal())})`);
    check(download.suggestedFilename() === 'zandork.rec', `the recording is saved as ${download.suggestedFilename()}, not zandork.rec`);
    const recording = fs.readFileSync(await download.path(), 'utf8');
    for (const [what, line] of [['the pace', /^#! fps 35$/m], ['Space', / fire$/m], ['the right arrow', / right$/m],
        ['the left arrow', / left$/m], ['the end', /^# ended after flip \d+ .*exit code 0$/m]]) {
        check(line.test(recording), `the saved recording has no line for ${what} (${line}):\n${recording}`);
    }
    say(`Recording: zandork.rec holds the game's keys, ${recording.split('\n').length} lines`);

    // A key on the overlay starts a fresh game at the title, and is not a key of it.
    const before = await presents(page);
    const keysBeforeAgain = await page.evaluate(() => Module.zkPage.stats().keyEvents);
    await page.keyboard.press('Space');
    check(!(await page.isVisible('#zk-again')), 'the "play again" overlay stays after a key');
    const keysAfterAgain = await page.evaluate(() => Module.zkPage.stats().keyEvents);
    check(keysAfterAgain === keysBeforeAgain, 'the key that asked for another game reached the game as well');
    await waitFor(page, (n) => Module.zkPage.stats().presents > n + 10, before, 30_000,
        'a key on the "play again" overlay started no new game (no new pictures)');
    await waitForTitle(page, 'the title of the second game', before);
    say('a key on the overlay starts a new game at the title');

    // The settings text under "advanced": what is typed there never reaches the game,
    // Save keeps it, the view follows aspect at once, Reset empties it.
    const keysBefore = await page.evaluate(() => Module.zkPage.stats().keyEvents);
    await page.click('#zk-settings');
    check(await page.isVisible('#zk-settings-panel'), 'the settings button opens no panel');
    await page.click('#zk-settings-advanced summary');
    await page.click('#zk-settings-text');
    await page.keyboard.type('[window]\naspect = square\n');
    await page.click('#zk-settings-save');
    check(await stored(page, 'settings.ini') === '[window]\naspect = square\n',
        `Save stored ${JSON.stringify(await stored(page, 'settings.ini'))} under zandork/settings.ini`);
    check(/next game/.test(await page.textContent('#zk-settings-note')), 'Save does not say it applies to the next game');
    await page.waitForTimeout(100);
    checkShape(await canvasReport(page), 1.6, 'after aspect = square');
    await page.click('#zk-settings-reset');
    check(await stored(page, 'settings.ini') === '', 'Reset did not store the empty settings text');
    check(await page.inputValue('#zk-settings-text') === '', 'Reset did not empty the text');
    await page.click('#zk-settings-close');
    check(!(await page.isVisible('#zk-settings-panel')), 'Close does not close the settings panel');
    await page.waitForTimeout(100);
    checkShape(await canvasReport(page), 4 / 3, 'after Reset');
    const keysAfter = await page.evaluate(() => Module.zkPage.stats().keyEvents);
    check(keysAfter === keysBefore, `${keysAfter - keysBefore} keys typed into the settings reached the game`);
    say('settings: Save keeps the text, aspect = square shows square pixels at once, Reset restores the default, typing stays in the panel');

    // The saved text reaches the next game: on the EGA the title has sixteen colours.
    const vgaColours = colourCount(await frameBytes(page));
    check(vgaColours > 16, `the VGA title shows only ${vgaColours} colours`);
    await page.click('#zk-settings');
    await page.fill('#zk-settings-text', '[game]\nadapter = ega\n');
    await page.click('#zk-settings-save');
    await page.click('#zk-settings-close');
    await endWithEsc(page, 'the title, to take the settings');
    const shownBefore = await presents(page);
    await page.keyboard.press('Space');
    const egaColours = colourCount(await waitForTitle(page, 'the title with adapter = ega', shownBefore));
    check(egaColours <= 16, `after adapter = ega the next game's title shows ${egaColours} colours, more than an EGA has`);
    await page.click('#zk-settings');
    await page.click('#zk-settings-reset');
    await page.click('#zk-settings-close');
    say(`settings: adapter = ega applies to the next game (its title shows ${egaColours} colours, the VGA's ${vgaColours})`);

    // "best" through a reload: a record set in the page's storage is read by the game
    // at start-up and held by it (bestHex()), and stays stored as it was.
    await page.evaluate((r) => localStorage.setItem('zandork/best', r), RECORD);
    await page.reload();
    await waitForTitle(page, 'the title after a reload');
    await endWithEsc(page, 'the title after a reload');
    const hex = await page.evaluate(() => Module.zkPage.bestHex());
    check(hex !== null, 'after the reload the game never stored its best times');
    check(hex.toLowerCase() === RECORD, `the record ${RECORD} did not survive the reload: the game stored ${hex}`);
    const kept = await stored(page, 'best');
    check(kept !== null && kept.toLowerCase() === RECORD, `after the reload zandork/best holds ${kept}, not ${RECORD}`);
    say('best: a record stored before a reload is read by the game and stored by it unchanged');

    check(watch.errors.length === 0, `the page threw: ${watch.errors.join('; ')}`);
    await page.close();
}

// A browser that refuses storage and has no AudioWorklet (as a page served over plain
// http from another machine), and the keys the page must leave to the browser.
async function refusedStorage(context, say) {
    const page = await context.newPage();
    const watch = watchPage(page);
    await page.addInitScript(() => {
        Object.defineProperty(window, 'localStorage', {
            get() {
                throw new DOMException('storage is off', 'SecurityError');
            },
        });
        delete window.AudioWorkletNode;
    });
    await page.goto(`${context.siteUrl}/index.html`);
    await waitForTitle(page, 'storage refused');
    const lines = await page.evaluate(() => Module.zkPage.lines());
    const notes = lines.filter((l) => /not let the page keep/.test(l));
    check(notes.length === 1, `storage refused: the terminal should say once that records are not kept, it said ${JSON.stringify(lines)}`);
    say('storage refused: the game runs, the terminal says once that records are not kept');

    // Which keys the page keeps from the browser: the game's keys, unless a shortcut
    // (Ctrl or Meta) or the browser's own F5, F11, F12.
    const prevented = await page.evaluate(() => {
        const out = {};
        const send = (code, extra = {}) => {
            const init = { code, key: code, bubbles: true, cancelable: true, ...extra };
            const down = !window.dispatchEvent(new KeyboardEvent('keydown', init));
            window.dispatchEvent(new KeyboardEvent('keyup', init));
            return down;
        };
        for (const code of ['ArrowUp', 'ArrowDown', 'Space', 'Tab', 'KeyW', 'F5', 'F11', 'F12', 'Lang1']) out[code] = send(code);
        out['Ctrl+KeyR'] = send('KeyR', { ctrlKey: true });
        out['Meta+KeyW'] = send('KeyW', { metaKey: true });
        return out;
    });
    const expected = {
        ArrowUp: true, ArrowDown: true, Space: true, Tab: true, KeyW: true,
        F5: false, F11: false, F12: false, Lang1: false, 'Ctrl+KeyR': false, 'Meta+KeyW': false,
    };
    for (const [k, want] of Object.entries(expected)) {
        check(prevented[k] === want, `${k}: the page ${prevented[k] ? 'kept it from' : 'left it to'} the browser, it should ${want ? 'keep it' : 'leave it'}`);
    }
    say('keys: arrows, Space, Tab, WASD kept from the browser; F5, F11, F12, Ctrl and Meta shortcuts and unknown keys left to it');
    check(await terminalHas(page, 'sound could not start'), 'without an AudioWorklet the terminal does not say the sound could not start');
    check(await page.textContent('#zk-sound') === 'No sound', 'without an AudioWorklet the sound button does not say so');

    // What the game gets: one press for a held key however long the browser repeats
    // it, the releases of every held key when the page loses the focus, times on the
    // page's clock, and no Enter from Alt+Enter (the page's fullscreen key).
    const since = async (n) => (await inputSince(page, n)).filter((e) => e[0] === 1);
    let mark = await inputMark(page);
    await page.keyboard.down('ArrowUp');
    await page.keyboard.down('ArrowUp'); // a repeat
    await page.keyboard.down('ArrowUp');
    await page.keyboard.down('KeyD');
    let got = await since(mark);
    check(got.length === 2 && got[0][1] === 82 && got[0][2] === 1 && got[1][1] === 7 && got[1][2] === 1,
        `holding Up (repeating) and D gave the game ${JSON.stringify(got)}, not one press each (usage 82, 7)`);
    const clock = await page.evaluate(() => performance.now());
    check(got.every((e) => e[3] > 0 && e[3] <= clock && clock - e[3] < 60_000),
        `the key times ${got.map((e) => e[3])} are not on the page's clock (now ${clock})`);
    mark = await inputMark(page);
    await page.evaluate(() => window.dispatchEvent(new Event('blur')));
    got = await since(mark);
    const released = got.filter((e) => e[2] === 0).map((e) => e[1]).sort((a, b) => a - b);
    check(got.length === 2 && released.join() === '7,82', `leaving the page released ${JSON.stringify(got)}, not Up and D`);
    mark = await inputMark(page);
    await page.keyboard.up('ArrowUp');
    await page.keyboard.up('KeyD');
    got = await since(mark);
    check(got.length === 0, `keys let go after the page had released them came twice: ${JSON.stringify(got)}`);
    mark = await inputMark(page);
    await page.keyboard.down('AltLeft');
    await page.keyboard.press('Enter');
    await page.keyboard.up('AltLeft');
    got = await since(mark);
    check(!got.some((e) => e[1] === 40), `Alt+Enter gave the game an Enter: ${JSON.stringify(got)}`);
    const fullscreen = await page.evaluate(() => document.fullscreenElement?.id ?? null);
    check(fullscreen === 'zk-stage', `Alt+Enter made ${fullscreen} fullscreen, not the stage`);
    await page.evaluate(() => document.exitFullscreen());
    say('input: one press per held key, releases when the page loses the focus, page-clock times, Alt+Enter kept for fullscreen; no sound keeps no key from the game');

    // The game still ends the regular way with nowhere to write "best".
    await endWithEsc(page, 'storage refused');
    const hex = await page.evaluate(() => Module.zkPage.bestHex());
    check(hex !== null && /^[0-9a-f]{40}$/i.test(hex), `storage refused: "best" went nowhere (bestHex() ${hex})`);
    say('storage refused: Esc still ends the game with the farewell line, best kept in the page');
    check(watch.errors.length === 0, `storage refused: the page threw: ${watch.errors.join('; ')}`);
    await page.close();
}

// A gamepad in the browser's standard mapping, held as a test says: the page reads
// navigator.getGamepads() as it would read a real pad.
async function gamepad(context, say) {
    const page = await context.newPage();
    const watch = watchPage(page);
    await page.addInitScript(() => {
        const state = { buttons: new Array(17).fill(0), axes: [0, 0, 0, 0] };
        window.testPad = state;
        const pad = () => ({
            id: 'Test pad (STANDARD GAMEPAD)',
            index: 0,
            connected: true,
            mapping: 'standard',
            timestamp: performance.now(),
            buttons: state.buttons.map((v) => ({ pressed: v > 0.5, touched: v > 0, value: v })),
            axes: state.axes.slice(),
        });
        Object.defineProperty(Navigator.prototype, 'getGamepads', {
            configurable: true,
            value: () => [pad(), null, null, null],
        });
    });
    await page.goto(`${context.siteUrl}/index.html`);
    await waitForTitle(page, 'gamepad');

    const setPad = (kind, index, value) => page.evaluate(([k, i, v]) => { window.testPad[k][i] = v; }, [kind, index, value]);
    const holdPad = async (kind, index, value, done, what) => {
        await setPad(kind, index, value);
        try {
            return await pollUntil(page, done, 20_000, what);
        } finally {
            await setPad(kind, index, 0);
        }
    };
    const mark = await inputMark(page);
    await holdPad('buttons', 0, 1, async () => findShip(await frameBytes(page)), 'the south button (A) at the title started no game');
    // The page sees the release at its next look at the pad.
    await page.waitForFunction((m) => Module.zkPage.inputLog(m).some((e) => e[0] === 2 && e[2] === 0), mark,
        { timeout: 5000 }).catch(() => {});
    const sent = await inputSince(page, mark);
    check(sent.some((e) => e[0] === 2 && e[1] === 0 && e[2] === 1) && sent.some((e) => e[0] === 2 && e[1] === 0 && e[2] === 0),
        `the south button reached the game as ${JSON.stringify(sent)}, not as button 0 down and up`);
    const rest = await shipAtRest(page, 'gamepad, after the start');
    await holdPad('buttons', 15, 1, async () => {
        const s = findShip(await frameBytes(page));
        return s && s.x > rest.x + 20 ? s : null;
    }, `the d-pad's right did not move the ship right (it stayed near x ${rest.x.toFixed(0)})`);
    const right = await shipAtRest(page, 'gamepad, after the d-pad');
    const axisMark = await inputMark(page);
    await holdPad('axes', 0, -1, async () => {
        const s = findShip(await frameBytes(page));
        return s && s.x < right.x - 20 ? s : null;
    }, `the left stick pushed left did not move the ship left (it stayed near x ${right.x.toFixed(0)})`);
    const axisSent = (await inputSince(page, axisMark)).filter((e) => e[0] === 3);
    check(axisSent.length >= 1 && axisSent[0][1] === 0 && axisSent[0][2] === -1,
        `the stick reached the game as ${JSON.stringify(axisSent)}, not as axis 0 at -1`);
    const left = await shipAtRest(page, 'gamepad, after the stick');
    say(`gamepad: A started a game, the d-pad took the ship from x ${rest.x.toFixed(0)} to ${right.x.toFixed(0)}, the stick back to ${left.x.toFixed(0)}`);

    await holdPad('buttons', 8, 1, () => page.evaluate(() => Module.zkPage.endedShown()),
        'the back button did not end the game');
    check(await terminalHas(page, FAREWELL), `gamepad: the terminal lacks the farewell line ${FAREWELL}`);
    const shownBefore = await presents(page);
    await holdPad('buttons', 0, 1, () => page.evaluate(() => !Module.zkPage.endedShown()),
        'the south button on the "play again" overlay did not ask for another game');
    await waitForTitle(page, 'gamepad, another game', shownBefore);
    say('gamepad: the back button ends the game with the farewell line, the south button starts another');
    check(watch.errors.length === 0, `gamepad: the page threw: ${watch.errors.join('; ')}`);
    await page.close();
}

// The picture is drawn by the game's own reading of the settings (zk_page_view): a line
// the game warns about and leaves out is left out of the view too, and a value in the
// address the game ignores leaves the stored one. Each case: the stored settings text,
// the address, the view that follows, and the warnings the game prints as it starts.
const VIEW_CASES = [
    ['no settings', null, '', '4:3', 'sharp', []],
    ['square pixels, whole', '[window]\naspect = square\nscaling = whole\n', '', 'square', 'whole', []],
    ['a bad value after a good one', '[window]\nscaling = whole\nscaling = bogus\n', '', '4:3', 'whole',
        ['settings.ini:3: bad value "bogus" for scaling']],
    ['a note after ";"', '[Window]\naspect = square ; like a modern screen\n', '', 'square', 'sharp', []],
    ['a section the game does not know', '[windows]\naspect = square\n', '', '4:3', 'sharp',
        ['settings.ini:1: unknown section [windows]', 'settings.ini:2: "aspect" is outside a known section']],
    ['the address wins', '[window]\naspect = square\n', '?aspect=4:3&scaling=stretch', '4:3', 'stretch', []],
    ['a bad value in the address', '[window]\nscaling = whole\n', '?scaling=nonsense', '4:3', 'whole',
        ['ignoring scaling=nonsense in the address']],
];

async function settingsView(context, say) {
    for (const [name, text, query, aspect, scaling, warnings] of VIEW_CASES) {
        const page = await context.newPage();
        const watch = watchPage(page);
        await page.addInitScript((t) => {
            if (t === null) localStorage.removeItem('zandork/settings.ini');
            else localStorage.setItem('zandork/settings.ini', t);
        }, text);
        await page.goto(`${context.siteUrl}/index.html${query}`);
        await waitFor(page, () => window.Module?.zkPage?.firstPictureMs != null, null, 60_000,
            `${name}: the game showed no picture`);
        const view = await page.evaluate(() => Module.zkPage.view());
        check(view.aspect === aspect && view.scaling === scaling,
            `${name}: the page draws by aspect ${view.aspect}, scaling ${view.scaling}; the game reads ${aspect}, ${scaling}`);
        const canvas = await canvasReport(page);
        if (scaling === 'sharp') checkShape(canvas, aspect === 'square' ? 1.6 : 4 / 3, name);
        const lines = (await watch.terminal()).filter((l) => l.startsWith('zandork: '));
        check(lines.length === warnings.length && warnings.every((w, i) => lines[i].includes(w)),
            `${name}: the game said ${JSON.stringify(lines)}, not ${JSON.stringify(warnings)}`);
        check(watch.errors.length === 0, `${name}: the page threw: ${watch.errors.join('; ')}`);
        await page.close();
    }
    say(`the view: ${VIEW_CASES.map((c) => c[0]).join(', ')}: as the game reads them`);

    // Another tab saves the settings: this one's picture follows at once.
    const [first, second] = [await context.newPage(), await context.newPage()];
    await first.goto(`${context.siteUrl}/index.html`);
    await waitFor(first, () => window.Module?.zkPage?.firstPictureMs != null, null, 60_000, 'the first tab showed no picture');
    await second.goto(`${context.siteUrl}/index.html`);
    await second.evaluate(() => localStorage.setItem('zandork/settings.ini', '[window]\naspect = square\n'));
    await waitFor(first, () => Module.zkPage.view().aspect === 'square', null, 5_000,
        'the settings another tab saved did not change this tab\'s view');
    checkShape(await canvasReport(first), 1.6, 'after another tab saved aspect = square');
    say('settings another tab saves change the view at once');
}

// The sound worklet's queue, run here in node on its own source as the page carries it:
// samples in order, silence when it runs dry, a wait for 25 ms of sound before playing
// again, the oldest dropped down to 35 ms when more than 50 ms wait as new sound comes,
// and the speaker's 44.1 kHz brought to a context that runs at another rate.
async function soundQueue(context, say) {
    const page = await context.newPage();
    await page.goto(`${context.siteUrl}/index.html`);
    await waitFor(page, () => typeof window.Module?.zkPage?.workletSource === 'string', null, 60_000,
        'the page carries no worklet source');
    const source = await page.evaluate(() => Module.zkPage.workletSource);
    await page.close();

    const load = (rate) => {
        let Processor = null;
        class AudioWorkletProcessor {
            constructor() {
                this.reports = [];
                this.port = { postMessage: (m) => this.reports.push(m), onmessage: null };
            }
        }
        new Function('AudioWorkletProcessor', 'registerProcessor', 'sampleRate', 'currentTime', source)(
            AudioWorkletProcessor, (name, cls) => { Processor = cls; }, rate, 0);
        check(Processor, 'the worklet source registers no processor');
        const w = new Processor();
        return {
            w,
            send: (values) => w.port.onmessage({ data: Int16Array.from(values) }),
            render: (blocks) => {
                const out = [];
                for (let b = 0; b < blocks; ++b) {
                    const block = new Float32Array(128);
                    check(w.process([], [[block]]) === true, 'the worklet asked to be stopped');
                    out.push(...block);
                }
                return out;
            },
        };
    };
    const ramp = (n, from = 1) => Array.from({ length: n }, (_, i) => from + i);

    // In order, then silence falling away, one time dry.
    let q = load(44100);
    q.send(ramp(2000));
    let out = q.render(20);
    const played = out.slice(0, 2000).map((v) => Math.round(v * 32768));
    check(played.every((v, i) => v === i + 1), `the worklet did not play the samples in order: ${played.slice(0, 8)}...`);
    const tail = out.slice(2000).map(Math.abs);
    check(tail.every((v, i) => i === 0 || v <= tail[i - 1]) && tail[tail.length - 1] < 1e-4,
        'after the last sample the output does not fall away to silence');
    check(q.w.reports.length > 0 && q.w.reports.at(-1).underruns === 1 && q.w.reports.at(-1).queued === 0,
        `the worklet's reports do not tell the queue ran dry once: ${JSON.stringify(q.w.reports.at(-1))}`);

    // Too little to start with: silence until 25 ms are there.
    q = load(44100);
    q.send(ramp(1000));
    out = q.render(1);
    check(out.every((v) => v === 0) && q.w.count === 1000, 'the worklet began with less than 25 ms of sound queued');
    q.send(ramp(200, 1001));
    out = q.render(1);
    check(Math.round(out[0] * 32768) === 1, 'with 25 ms queued the worklet did not begin at the first sample');

    // Late sound: more than 50 ms waiting as new sound comes leaves the newest 35 ms.
    q = load(44100);
    q.send(ramp(3000, 0));
    q.send(ramp(441, 5000));
    const kept = q.w.count;
    out = q.render(Math.ceil(kept / 128)).map((v) => Math.round(v * 32768));
    check(kept === 1544 + 441, `after a late batch ${kept} samples wait, not 35 ms (1544) and the new 441`);
    check(out[0] === 3000 - 1544 && out[1543] === 2999 && out[1544] === 5000,
        `the late queue did not drop its oldest samples: it played ${out[0]}, ..., ${out[1543]}, ${out[1544]}`);
    q.send(ramp(60000));
    check(q.w.count <= 44100, `a huge batch left ${q.w.count} samples in a queue of 44100`);

    // At 48 kHz: 100 ms of the speaker is 100 ms of output.
    q = load(48000);
    q.send(new Array(4410).fill(16384));
    out = q.render(60);
    const loud = out.filter((v) => Math.abs(v - 0.5) < 1e-6).length;
    check(Math.abs(loud - 4800) <= 2, `100 ms of sound at 48 kHz lasted ${loud} samples, not 4800`);
    say('sound queue: in order, silence when dry, 25 ms before it plays again, late sound cut to 35 ms, 44.1 kHz resampled');
}

// Runs each [name, run(context, say)] in a fresh browser context of its own, on the site
// served from siteDir, and stops at the first failure with the page's last lines.
export async function runCases(tool, siteDir, cases) {
    const say = (line) => console.log(`  ok: ${line}`);
    const server = await serveSite(siteDir);
    const browser = await launchBrowser();
    let failed = null;
    try {
        console.log(`${tool}: ${server.url}/index.html`);
        for (const [name, run] of cases) {
            const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
            context.siteUrl = server.url;
            try {
                console.log(`${name}:`);
                await run(context, say);
            } catch (e) {
                failed = e;
                for (const page of context.pages()) {
                    const lines = await page.evaluate(() => window.Module?.zkPage?.lines?.() ?? []).catch(() => []);
                    if (lines.length) console.error(`  the terminal of ${page.url()}:\n    ${lines.slice(-10).join('\n    ')}`);
                }
                break;
            } finally {
                await context.close();
            }
        }
    } finally {
        await browser.close();
        await server.close();
    }
    if (failed) {
        console.error(`FAIL: ${failed instanceof Failure ? failed.message : failed.stack}`);
        process.exit(1);
    }
    console.log(`${tool}: every check holds`);
}

async function main() {
    const [siteDir, shotArg] = process.argv.slice(2);
    if (!siteDir) {
        console.error('usage: node tests/web/page_test.mjs SITE_DIR [SHOT_DIR]');
        process.exit(1);
    }
    const shotDir = path.resolve(shotArg ?? path.join(siteDir, '..', 'page-shots'));
    fs.mkdirSync(shotDir, { recursive: true });
    await runCases('page_test', siteDir, [
        ['the sound queue', soundQueue],
        ['a player\'s session', (c, say) => play(c, shotDir, say)],
        ['the settings the picture is drawn by', settingsView],
        ['no storage, no sound', refusedStorage],
        ['a gamepad', gamepad],
    ]);
}

if (import.meta.url === pathToFileURL(process.argv[1] ?? '').href) {
    main().catch((e) => {
        console.error(`FAIL: ${e.message}`);
        process.exit(1);
    });
}
