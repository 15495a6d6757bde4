// The player's records in the page's storage: two tabs open on one site never lose one
// another's records, something else stored as "best" is said once and never written
// over, and the page's test mode neither reads nor writes the player's records. The test
// mode's address is checked as the player wrote it: a mission outside 1 to 10 is refused
// naming the parameter, and every message about it names the address given.
//
// usage: node tests/web/records_test.mjs SITE_DIR [SHOT_DIR]
// exit 0 when every check holds, 1 otherwise (each failure says what was expected).

import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import {
    check, presents, runCases, stored, terminalHas, waitFor, waitForTitle, watchPage,
} from './page_test.mjs';

const NO_TIME = 65535;
const FAREWELL = 'THANKS FOR PLAYING "KRAVENTOLIMUS ZANDORK" !!!';
const UNREADABLE = '"best": unreadable';

// "best" as the page stores it, from { mission: time }: 40 hex digits, little-endian.
function bestOf(times) {
    let hex = '';
    for (let k = 1; k <= 10; ++k) {
        const t = times[k] ?? NO_TIME;
        hex += (t & 0xff).toString(16).padStart(2, '0') + (t >> 8).toString(16).padStart(2, '0');
    }
    return hex;
}

const RECORD = bestOf({ 1: 0x0123, 10: 0x0456 });

async function openPage(context, query, what) {
    const page = await context.newPage();
    const watch = watchPage(page);
    await page.goto(`${context.siteUrl}/index.html${query}`);
    await waitForTitle(page, what);
    return { page, watch };
}

// Esc until the game has said farewell: a tab left at the title for a while shows the
// demo, which the first Esc only ends.
async function quit(page, what) {
    const deadline = Date.now() + 30_000;
    while (!(await page.evaluate(() => Module.zkPage.endedShown()))) {
        check(Date.now() < deadline, `${what}: Esc did not end the game (no "play again")`);
        await page.keyboard.press('Escape');
        await page.waitForTimeout(500);
    }
    check(await terminalHas(page, FAREWELL), `${what}: the terminal lacks the farewell line`);
    check(await page.evaluate(() => Module.zkPage.exitCode()) === 0, `${what}: the game ended with an exit code other than 0`);
}

async function gameBest(page) {
    return page.evaluate(() => Module.zkPage.bestHex());
}

async function linesWith(page, text) {
    return page.evaluate((t) => Module.zkPage.lines().filter((l) => l.includes(t)), text);
}

// Tab A wins missions 1 and 2; tab B, open since before, then wins mission 1 in less
// time. A game hands the page its times through storeBest as soon as they change; the
// test makes that call for each game (winning real missions by key in real time is out
// of reach), and checks what the storage and both games hold after it. B stores right
// after A, as close as two tabs can come: a tab may not have seen the other's store yet
// (the browser shares storage between tabs without a lock), and the records must still
// all come through.
async function twoTabs(context, say) {
    const b = await openPage(context, '', 'tab B');
    const a = await openPage(context, '', 'tab A');
    const store = (tab, hex) => tab.page.evaluate((h) => Module.zkPage.storeBest(h), hex);

    await Promise.all([store(a, bestOf({ 1: 0x0200, 2: 0x0250 })), store(b, bestOf({ 1: 0x0100 }))]);
    const both = bestOf({ 1: 0x0100, 2: 0x0250 });
    await waitFor(b.page, (h) => localStorage.getItem('zandork/best') === h, both, 5000,
        `after A stored missions 1 and 2 and B a better mission 1, zandork/best holds ${await stored(b.page, 'best')}, not ${both}`);
    for (const [name, tab] of [['A', a], ['B', b]]) {
        await waitFor(tab.page, (h) => Module.zkPage.bestHex() === h, both, 5000,
            `tab ${name}'s game never took on the other tab's records (it holds ${await gameBest(tab.page)})`);
    }
    say('two tabs: A\'s missions 1 and 2 and B\'s better mission 1 all kept; each game holds the other\'s records');

    // A writer that stores only its own times (as the page once did) loses B's mission
    // 1: the games still open put it back at once, with the writer's better mission 2.
    const mended = bestOf({ 1: 0x0100, 2: 0x0240 });
    await a.page.evaluate((h) => localStorage.setItem('zandork/best', h), bestOf({ 2: 0x0240 }));
    await waitFor(b.page, (h) => localStorage.getItem('zandork/best') === h, mended, 5000,
        `after a writer stored only mission 2, zandork/best stays ${await stored(b.page, 'best')}, not ${mended}`);
    for (const [name, tab] of [['A', a], ['B', b]]) {
        await waitFor(tab.page, (h) => Module.zkPage.bestHex() === h, mended, 5000,
            `tab ${name}'s game holds ${await gameBest(tab.page)}, not ${mended}`);
    }
    await b.page.waitForTimeout(1000);
    check(await stored(b.page, 'best') === mended, 'the two tabs keep rewriting zandork/best');
    say('a writer that stored only its own times: the open tabs merged the lost record back, once');

    // Each game ends the regular way and a fresh tab reads what is kept.
    await quit(a.page, 'tab A');
    await quit(b.page, 'tab B');
    check(await stored(b.page, 'best') === mended, `ending both games left zandork/best ${await stored(b.page, 'best')}`);
    const c = await openPage(context, '', 'a third tab');
    check(await gameBest(c.page) === mended, `a new tab's game holds ${await gameBest(c.page)}, not ${mended}`);
    say('both games ended with the records whole; a new tab reads them');
    for (const tab of [a, b, c]) check(tab.watch.errors.length === 0, `a tab threw: ${tab.watch.errors.join('; ')}`);
}

// Something else under zandork/best is said once and never replaced; harmless spellings
// of the 40 digits are read as them.
async function junk(context, shotDir, say) {
    const { page, watch } = await openPage(context, '', 'a first page');
    const cases = [
        ['hello', 'hello'],
        ['39 hex digits', RECORD.slice(1)],
        ['41 hex digits', RECORD + '0'],
        ['3 MB of hex digits', 'a'.repeat(3 << 20)],
    ];
    for (const [what, text] of cases) {
        await page.evaluate((t) => localStorage.setItem('zandork/best', t), text);
        await page.reload();
        await waitForTitle(page, what);
        // A page once replaced it within 1.5 s of loading.
        await page.waitForTimeout(2000);
        const notes = await linesWith(page, UNREADABLE);
        check(notes.length === 1, `${what}: the page said ${JSON.stringify(notes)}, not once that "best" is unreadable`);
        check(/records will not be kept/.test(notes[0]), `${what}: the note does not say records will not be kept: ${notes[0]}`);
        check(await stored(page, 'best') === text, `${what}: zandork/best was written over`);
        if (what === 'hello') {
            const shot = path.join(shotDir, 'best-unreadable.png');
            await page.screenshot({ path: shot });
            // Another game on the same page: still kept, still said only once.
            await quit(page, what);
            const before = await presents(page);
            await page.keyboard.press('Space');
            await waitForTitle(page, `${what}, another game`, before);
            check((await linesWith(page, UNREADABLE)).length === 1, `${what}: the second game said it again`);
            check(await stored(page, 'best') === text, `${what}: the game's exit wrote over zandork/best`);
            say(`${what}: said once over two games, never written over: ${shot}`);
        } else {
            say(`${what}: said once, never written over`);
        }
    }

    const forms = [
        ['capitals', RECORD.toUpperCase()],
        ['blanks around', `  ${RECORD}\t `],
        ['a line end', `${RECORD}\n`],
        ['capitals and CR LF', `${RECORD.toUpperCase()}\r\n`],
    ];
    for (const [what, text] of forms) {
        await page.evaluate((t) => localStorage.setItem('zandork/best', t), text);
        await page.reload();
        await waitForTitle(page, what);
        await waitFor(page, (r) => Module.zkPage.bestHex() === r, RECORD, 5000,
            `${what}: the game holds ${await gameBest(page)}, not the record ${RECORD}`);
        check(!(await terminalHas(page, UNREADABLE)), `${what}: called unreadable`);
        check(await stored(page, 'best') === text, `${what}: rewritten though no time changed`);
    }
    say(`${forms.map((f) => f[0]).join(', ')}: read as the record, left as written`);
    check(watch.errors.length === 0, `the page threw: ${watch.errors.join('; ')}`);
}

// The test mode beside a player's tab: the player's records, settings and sound choice
// are neither read (the replay is the same as anywhere) nor written.
async function testMode(context, say) {
    const player = await openPage(context, '', 'the player\'s tab');
    const kept = { best: RECORD, 'settings.ini': '[game]\nadapter = ega\n', 'page-muted': '1' };
    await player.page.evaluate((k) => {
        for (const [n, v] of Object.entries(k)) localStorage.setItem('zandork/' + n, v);
    }, kept);
    await player.page.reload();
    await waitForTitle(player.page, 'the player\'s tab with a record');
    check(await gameBest(player.page) === RECORD, 'the player\'s game did not read the record');

    const page = await context.newPage();
    const watch = watchPage(page);
    await page.goto(`${context.siteUrl}/index.html?test=1&mission=1&replay=recordings/mission1.rec&fps=0`);
    await waitFor(page, () => Module.zkPage?.result != null, null, 120_000, 'the test run gave no result');
    const result = JSON.parse(await page.evaluate(() => Module.zkPage.result));
    check(result.replay === 'won' && result.mission === 1, `the test run's result is ${JSON.stringify(result)}, not mission 1 won`);
    for (const [name, value] of Object.entries(kept)) {
        check(await stored(page, name) === value, `the test run changed zandork/${name} to ${JSON.stringify(await stored(page, name))}`);
    }
    check(await gameBest(page) === null, `the test run read the player's records: it holds ${await gameBest(page)}`);
    check(!(await terminalHas(page, 'adapter')) && !(await terminalHas(page, 'keep anything')),
        'the test run read the player\'s settings or spoke of the storage');
    check(await gameBest(player.page) === RECORD, `the player's game now holds ${await gameBest(player.page)}`);
    check(watch.errors.length === 0, `the test run threw: ${watch.errors.join('; ')}`);
    say('a test run beside the player\'s tab: mission 1 won, the player\'s records, settings and sound untouched');
}

// What the test mode refuses, and how it names what it was given.
async function testAddress(context, shotDir, say) {
    const page = await context.newPage();
    const watch = watchPage(page);
    const rec = 'recordings/mission1.rec';
    const cases = [
        ['mission 257', `mission=257&replay=${rec}`, ['mission=257 in the address: wants a mission from 1 to 10']],
        ['mission abc', `mission=abc&replay=${rec}`, ['mission=abc in the address:']],
        ['mission 0', `mission=0&replay=${rec}`, ['mission=0 in the address:']],
        ['mission 999, fps -5', `mission=999&replay=${rec}&fps=-5`,
            ['mission=999 in the address:', 'ignoring fps=-5 in the address (expected']],
        ['a control character', `mission=%1b%5b31m1&replay=${rec}`, ['mission=\\x1b[31m1 in the address:']],
        ['a long value', `mission=${'9'.repeat(5000)}&replay=${rec}`, ['bytes left out)', '9 in the address:']],
        ['no mission', `replay=${rec}`, [`replay=${rec} in the address: needs mission=`]],
        ['no such recording', 'mission=1&replay=recordings/none.rec', ['replay=recordings/none.rec in the address: cannot be fetched']],
        ['not a recording', 'mission=1&replay=index.html', ['replay=index.html in the address: byte 0']],
    ];
    for (const [what, query, expected] of cases) {
        await page.goto(`${context.siteUrl}/index.html?test=1&${query}`);
        await waitFor(page, () => Module.zkPage?.result != null && Module.zkPage.endedShown(), null, 60_000,
            `${what}: the test run never ended`);
        const result = JSON.parse(await page.evaluate(() => Module.zkPage.result));
        check(typeof result.error === 'string', `${what}: the result is ${JSON.stringify(result)}, not an error`);
        const lines = await page.evaluate(() => Module.zkPage.lines());
        for (const text of expected) {
            check(lines.some((l) => l.includes(text)), `${what}: the page never said "${text}"; it said ${JSON.stringify(lines)}`);
        }
        check(!lines.some((l) => /replay\.rec|ZANDORK_|"cfg"|\x1b/.test(l) || l.length > 500),
            `${what}: a line names the page's inner workings, holds a control character or runs long: ${JSON.stringify(lines).slice(0, 2000)}`);
        check(!(await page.isVisible('#zk-loading')), `${what}: "${await page.textContent('#zk-loading')}" stays over the end`);
        check(await page.isVisible('#zk-again'), `${what}: the end is not shown`);
        if (what === 'mission 257') {
            const shot = path.join(shotDir, 'test-refused.png');
            await page.screenshot({ path: shot });
            say(`${what}: refused, named as written, the end shown without "Running...": ${shot}`);
        } else {
            say(`${what}: ${expected.join(' / ')}`);
        }
    }

    // A recording that runs out names the address too.
    await page.goto(`${context.siteUrl}/index.html?test=1&mission=2&replay=${rec}&fps=0`);
    await waitFor(page, () => Module.zkPage?.result != null, null, 120_000, 'mission 2 flown with mission 1\'s recording gave no result');
    const result = JSON.parse(await page.evaluate(() => Module.zkPage.result));
    check(result.replay === 'unfinished', `mission 2 flown with mission 1's recording: ${JSON.stringify(result)}`);
    check(await terminalHas(page, `zandork: replay=${rec} in the address: the recording ended with`),
        `a recording that ran out is not named by the address: ${JSON.stringify(await page.evaluate(() => Module.zkPage.lines()))}`);
    say('a recording that ran out: named by the address');
    check(watch.errors.length === 0, `the page threw: ${watch.errors.join('; ')}`);
}

async function main() {
    const [siteDir, shotArg] = process.argv.slice(2);
    if (!siteDir) {
        console.error('usage: node tests/web/records_test.mjs SITE_DIR [SHOT_DIR]');
        process.exit(1);
    }
    const shotDir = path.resolve(shotArg ?? path.join(siteDir, '..', 'page-shots'));
    fs.mkdirSync(shotDir, { recursive: true });
    await runCases('records_test', siteDir, [
        ['two tabs on one storage', twoTabs],
        ['something else stored as best', (c, say) => junk(c, shotDir, say)],
        ['the test mode beside a player', testMode],
        ['the test mode\'s address', (c, say) => testAddress(c, shotDir, say)],
    ]);
}

if (import.meta.url === pathToFileURL(process.argv[1] ?? '').href) {
    main().catch((e) => {
        console.error(`FAIL: ${e.message}`);
        process.exit(1);
    });
}
