// What the browser build costs: the bytes a player downloads, the time to the first
// picture, the time the game spends per animation frame in play, the main thread's
// script time, and how deep the sound queue runs. Figures only; nothing here fails on
// a time, since a shared machine makes every time noisy.
//
// usage: node bench/web_bench.mjs SITE_DIR [SECONDS]   (default 10 seconds of play)
// Needs tests/web's node_modules (scripts/install-web-deps.sh) and Debian's chromium.

import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const { serveSite, launchBrowser, watchPage } = await import('../tests/web/page_test.mjs');

const [siteDir, secondsArg] = process.argv.slice(2);
if (!siteDir) {
    console.error('usage: node bench/web_bench.mjs SITE_DIR [SECONDS]');
    process.exit(1);
}
const seconds = Number(secondsArg ?? 10);
if (!(seconds > 0)) {
    console.error(`web_bench: "${secondsArg}" is not a number of seconds`);
    process.exit(1);
}

const kib = (n) => `${(n / 1024).toFixed(1)} KiB`;
const ms = (v) => (v === null || v === undefined ? '-' : `${v.toFixed(2)} ms`);
const range = (s) => (s.n ? `${ms(s.min)} / ${ms(s.avg)} / ${ms(s.max)} (${s.n} samples)` : 'none');

// --- The bundle ------------------------------------------------------------------------

function filesUnder(dir, base = dir) {
    const out = [];
    for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
        const full = path.join(dir, entry.name);
        if (entry.isDirectory()) out.push(...filesUnder(full, base));
        else if (entry.isFile()) out.push(path.relative(base, full));
    }
    return out.sort();
}

console.log(`web_bench: ${siteDir}`);
console.log('bundle (raw, gzip -9):');
const sizes = new Map();
for (const name of filesUnder(siteDir)) {
    const body = fs.readFileSync(path.join(siteDir, name));
    const packed = zlib.gzipSync(body, { level: 9 }).length;
    sizes.set(name, { raw: body.length, gzip: packed });
    // The mission recordings are there for the tests; a player never loads them.
    const note = name.startsWith(`recordings${path.sep}`) ? '  (tests only)' : '';
    console.log(`  ${name.padEnd(32)} ${kib(body.length).padStart(12)} ${kib(packed).padStart(12)}${note}`);
}
const total = (names) => names.filter((n) => sizes.has(n)).reduce(
    (t, n) => ({ raw: t.raw + sizes.get(n).raw, gzip: t.gzip + sizes.get(n).gzip }), { raw: 0, gzip: 0 });
const line = (label, t) => console.log(`  ${label.padEnd(32)} ${kib(t.raw).padStart(12)} ${kib(t.gzip).padStart(12)}`);
line('all files', total([...sizes.keys()]));
// What a player downloads: the page and what it loads, or the page in one file.
line('the page and what it loads', total(['index.html', 'zandork.js', 'zandork.wasm', 'zandork.data']));
if (sizes.has('zandork-single.html')) line('the page in one file', total(['zandork-single.html']));

// --- The page --------------------------------------------------------------------------

const server = await serveSite(siteDir);
const browser = await launchBrowser();
try {
    const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
    const watch = watchPage(page);
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Performance.enable');
    const scriptSeconds = async () => {
        const { metrics } = await cdp.send('Performance.getMetrics');
        return metrics.find((m) => m.name === 'ScriptDuration')?.value ?? 0;
    };

    await page.goto(`${server.url}/index.html`);
    await page.waitForFunction(() => window.Module?.zkPage?.firstPictureMs != null, null, { timeout: 120_000 })
        .catch(() => {
            throw new Error(`the page showed no picture in two minutes:\n${watch.tail()}`);
        });
    const load = await page.evaluate(() => {
        const nav = performance.getEntriesByType('navigation')[0];
        const wasm = performance.getEntriesByType('resource').find((r) => r.name.endsWith('.wasm'));
        return {
            firstPicture: Module.zkPage.firstPictureMs,
            domContentLoaded: nav ? nav.domContentLoadedEventEnd : null,
            wasmLoaded: wasm ? wasm.responseEnd : null,
        };
    });
    console.log('start (from the page\'s navigation, served from this machine):');
    console.log(`  page parsed            ${ms(load.domContentLoaded)}`);
    console.log(`  zandork.wasm loaded    ${ms(load.wasmLoaded)}`);
    console.log(`  first picture          ${ms(load.firstPicture)}`);

    // Into a game: a key at the title, then the banner's few seconds.
    await page.waitForTimeout(3000);
    await page.keyboard.down('Space');
    await page.waitForTimeout(500);
    await page.keyboard.up('Space');
    await page.waitForTimeout(4000);

    const snapshot = async () => ({
        stats: await page.evaluate(() => Module.zkPage.stats()),
        script: await scriptSeconds(),
        wall: Date.now(),
    });
    await page.evaluate(() => Module.zkPage.resetStats());
    const a = await snapshot();
    // Steer about so the frames are those of play, not of a ship sitting still.
    const keys = ['ArrowLeft', 'ArrowRight'];
    for (let t = 0, i = 0; t < seconds * 1000; t += 1000, ++i) {
        await page.keyboard.down(keys[i % 2]);
        await page.waitForTimeout(1000);
        await page.keyboard.up(keys[i % 2]);
    }
    const b = await snapshot();

    const wall = (b.wall - a.wall) / 1000;
    const frames = b.stats.animationFrames - a.stats.animationFrames;
    const pictures = b.stats.presents - a.stats.presents;
    const busy = b.stats.busyMs - a.stats.busyMs;
    console.log(`play (${wall.toFixed(1)} s, steering left and right):`);
    console.log(`  display refresh        ${b.stats.refreshHz ? `${b.stats.refreshHz.toFixed(1)} Hz` : 'not known'}`);
    console.log(`  animation frames       ${frames} (${(frames / wall).toFixed(1)} a second)`);
    console.log(`  pictures presented     ${pictures} (${(pictures / wall).toFixed(1)} a second)`);
    console.log(`  between pictures       ${range(b.stats.presentGapMs)}   min / avg / max`);
    if (busy > 0) {
        console.log(`  in the game (wasm)     ${ms(busy / Math.max(1, frames))} per animation frame, ${ms(busy / Math.max(1, pictures))} per picture`);
    } else {
        console.log('  in the game (wasm)     not reported (Module.zkPage.busyMs stayed 0)');
    }
    console.log(`  main thread scripts    ${ms(((b.script - a.script) * 1000) / Math.max(1, frames))} per animation frame (${(((b.script - a.script) / wall) * 100).toFixed(1)} % of the time)`);
    console.log('sound:');
    console.log(`  context                ${b.stats.audioState}`);
    console.log(`  queue                  ${range(b.stats.audioQueueMs)}   min / avg / max`);
    console.log(`  samples sent           ${b.stats.audioSamples - a.stats.audioSamples} (${((b.stats.audioSamples - a.stats.audioSamples) / wall).toFixed(0)} a second)`);
    console.log(`  dropped for latency    ${b.stats.audioDroppedSamples - a.stats.audioDroppedSamples} samples`);
    console.log(`  ran dry                ${b.stats.audioUnderruns - a.stats.audioUnderruns} times`);
    if (watch.errors.length) console.log(`the page threw: ${watch.errors.join('; ')}`);
} catch (e) {
    console.error(`web_bench: ${e.message}`);
    process.exitCode = 1;
} finally {
    await browser.close();
    await server.close();
}
