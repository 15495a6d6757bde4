// The page around the game, as a newcomer meets it: the touch controls on phones and
// tablets (shown only on a touch screen, steering and firing at once as a gamepad the
// game obeys, the fullscreen button on screen), the help and the settings form holding
// the game still while open, a change in the form kept in the settings text with the
// player's comments, and the end screen's "play again". Every state is saved as a
// screenshot to look at.
//
// usage: node tests/web/page_around_test.mjs SITE_DIR [SHOT_DIR]
// exit 0 when every check holds, 1 otherwise (each failure says what was expected).

import fs from 'node:fs';
import path from 'node:path';

import {
    check, endWithEsc, findShip, frameBytes, presents, runCases, shipAtRest, stored, waitFor, waitForTitle,
    watchPage,
} from './page_test.mjs';

// The standard layout's numbers the touch controls press.
const BUTTON_A = 0;
const DPAD_RIGHT = 15;

// Phones and tablets, each way up: [name, width, height, scale].
const TOUCH_SCREENS = [
    ['phone, portrait', 390, 844, 3],
    ['phone, landscape', 844, 390, 3],
    ['tablet, portrait', 768, 1024, 2],
    ['tablet, landscape', 1024, 768, 2],
];

async function newPage(context, say) {
    const page = await context.newPage();
    const watch = watchPage(page);
    await page.goto(`${context.siteUrl}/index.html`);
    await waitForTitle(page, say);
    return { page, watch };
}

function shotPath(shotDir, name) {
    return path.join(shotDir, `around-${name.replace(/[^a-z0-9]+/gi, '-').toLowerCase()}.png`);
}

// The middle of an element, in the viewport's pixels.
async function centreOf(page, selector) {
    const box = await page.locator(selector).boundingBox();
    check(box !== null, `${selector} is not laid out`);
    return { x: box.x + box.width / 2, y: box.y + box.height / 2, box };
}

async function inputSince(page, mark) {
    return page.evaluate((m) => Module.zkPage.inputLog(m), mark);
}

// The pictures the game presents in `ms`: none while it stands still.
async function presentsDuring(page, ms) {
    const before = await presents(page);
    await page.waitForTimeout(ms);
    return (await presents(page)) - before;
}

// Fingers on the screen by the browser's own touch input (each [x, y]); the pointer
// events the page sees come from them as from a real screen.
async function touch(cdp, type, points) {
    await cdp.send('Input.dispatchTouchEvent', {
        type,
        touchPoints: points.map(([x, y], id) => ({ x, y, id, radiusX: 8, radiusY: 8, force: 1 })),
    });
}

// On each touch screen: the controls are shown and inside the viewport, and so is the
// fullscreen button; FIRE at the title starts a game the game plays, and a thumb on the
// pad steers right while another finger holds FIRE.
async function touchScreens(context, say, shotDir) {
    const browser = context.browser();
    for (const [name, width, height, scale] of TOUCH_SCREENS) {
        const phone = await browser.newContext({
            viewport: { width, height }, deviceScaleFactor: scale, hasTouch: true, isMobile: true,
        });
        phone.siteUrl = context.siteUrl;
        try {
            const { page, watch } = await newPage(phone, `${name}: the title`);
            check(await page.evaluate(() => Module.zkPage.touchShown()), `${name}: the touch controls are not shown`);
            for (const selector of ['#zk-fullscreen', '#zk-touch-pad', '#zk-touch-fire', '#zk-touch-pause', '#zk-help', '#zk-settings']) {
                const { box } = await centreOf(page, selector);
                check(box.x >= 0 && box.y >= 0 && box.x + box.width <= width + 0.5 && box.y + box.height <= height + 0.5,
                    `${name}: ${selector} lies outside the ${width} x ${height} viewport (${JSON.stringify(box)})`);
            }
            // The pad and FIRE never cover each other.
            const pad = (await centreOf(page, '#zk-touch-pad')).box;
            const fire = (await centreOf(page, '#zk-touch-fire')).box;
            check(pad.x + pad.width < fire.x, `${name}: the pad and FIRE overlap`);
            check(/FIRE/.test(await page.textContent('#zk-start')), `${name}: the start note does not say to tap FIRE`);
            await page.screenshot({ path: shotPath(shotDir, `${name} title`) });

            // FIRE at the title: a game starts, so the game took it as its fire key.
            const cdp = await phone.newCDPSession(page);
            const firePoint = await centreOf(page, '#zk-touch-fire');
            const mark = await page.evaluate(() => Module.zkPage.stats().inputEvents);
            await touch(cdp, 'touchStart', [[firePoint.x, firePoint.y]]);
            try {
                await waitFor(page, () => {
                    const b = Module.zkPage.frameBytes();
                    for (let i = 0; i < 150 * 320 * 4; i += 4) {
                        if (b[i] === 0x6d && b[i + 1] === 0xaa && b[i + 2] === 0xff) return true;
                    }
                    return false;
                }, null, 20_000, `${name}: FIRE held at the title started no game (no ship in the picture)`);
            } finally {
                await touch(cdp, 'touchEnd', []);
            }
            const sent = await inputSince(page, mark);
            check(sent.some((e) => e[0] === 2 && e[1] === BUTTON_A && e[2] === 1)
                && sent.some((e) => e[0] === 2 && e[1] === BUTTON_A && e[2] === 0),
            `${name}: FIRE did not reach the game as the pad's A down and up (sent ${JSON.stringify(sent)})`);

            // Two fingers: the thumb pushes the pad right while the other holds FIRE.
            const start = await shipAtRest(page, `${name}: after FIRE`);
            const padPoint = await centreOf(page, '#zk-touch-pad');
            const both = await page.evaluate(() => Module.zkPage.stats().inputEvents);
            const right = [padPoint.x + padPoint.box.width * 0.4, padPoint.y];
            await touch(cdp, 'touchStart', [[padPoint.x, padPoint.y], [firePoint.x, firePoint.y]]);
            await touch(cdp, 'touchMove', [right, [firePoint.x, firePoint.y]]);
            let moved = null;
            try {
                const deadline = Date.now() + 15_000;
                while (!moved && Date.now() < deadline) {
                    const now = findShip(await frameBytes(page));
                    if (now && now.x > start.x + 20) moved = now;
                    else await page.waitForTimeout(50);
                }
                await page.screenshot({ path: shotPath(shotDir, `${name} play`) });
            } finally {
                await touch(cdp, 'touchEnd', []);
            }
            const held = await inputSince(page, both);
            const downs = held.filter((e) => e[0] === 2 && e[2] === 1).map((e) => e[1]);
            check(downs.includes(DPAD_RIGHT) && downs.includes(BUTTON_A),
                `${name}: two fingers did not hold the d-pad's right and A at once (sent ${JSON.stringify(held)})`);
            check(moved !== null, `${name}: the pad pushed right did not move the ship right (from x ${start.x.toFixed(0)})`);
            const releases = held.filter((e) => e[0] === 2 && e[2] === 0).map((e) => e[1]);
            check(releases.includes(DPAD_RIGHT) && releases.includes(BUTTON_A),
                `${name}: lifting the fingers did not let go of the d-pad and A (sent ${JSON.stringify(held)})`);
            check(watch.errors.length === 0, `${name}: the page threw: ${watch.errors.join('; ')}`);
            say(`${name} (${width} x ${height}): controls and fullscreen on screen, FIRE started a game, pad right and FIRE at once moved the ship from x ${start.x.toFixed(0)} to ${moved.x.toFixed(0)}`);
        } finally {
            await phone.close();
        }
    }

    // A mouse and a keyboard: no touch controls, unless the settings ask for them.
    const { page } = await newPage(context, 'a desktop');
    check(!(await page.evaluate(() => Module.zkPage.touchShown())), 'the touch controls show without a touch screen');
    await page.click('#zk-settings');
    await page.selectOption('#zk-set-touch', 'on');
    check(await page.evaluate(() => Module.zkPage.touchShown()), 'touch controls "always" did not show them');
    await page.selectOption('#zk-set-touch', 'auto');
    check(!(await page.evaluate(() => Module.zkPage.touchShown())), 'touch controls back to "on a touch screen" left them shown');
    say('a desktop without touch shows no touch controls; the settings can show them');
    await page.close();
}

// The help and the settings form hold the game: no picture comes while one is open,
// and pictures come again when it closes.
async function holdsTheGame(page, open, close, what) {
    const running = await presentsDuring(page, 600);
    check(running > 5, `${what}: the game presented only ${running} pictures in 0.6 s before the page was opened`);
    await open();
    check(await page.evaluate(() => Module.zkPage.holds()), `${what}: the page does not say it holds the game`);
    await page.waitForTimeout(150);
    const held = await presentsDuring(page, 600);
    check(held === 0, `${what}: the game presented ${held} pictures in 0.6 s while held`);
    await close();
    check(!(await page.evaluate(() => Module.zkPage.holds())), `${what}: the game is still held after closing`);
    await waitFor(page, (n) => Module.zkPage.stats().presents > n + 5, await presents(page), 5_000,
        `${what}: the game did not go on after closing`);
    return { running, held };
}

// The form's changes, each [what, a change, what the stored text must hold after it].
const FORM_CASES = [
    ['aspect', (page) => page.selectOption('#zk-set-aspect', 'square'), /^aspect = square$/m],
    ['adapter', (page) => page.selectOption('#zk-set-adapter', 'ega'), /^adapter = ega$/m],
    ['volume', (page) => page.evaluate(() => {
        const v = document.getElementById('zk-set-volume');
        v.value = '40';
        v.dispatchEvent(new Event('change', { bubbles: true }));
    }), /^volume = 40$/m],
    ['fire, by pressing J', async (page) => {
        await page.click('#zk-set-keys-fire + button');
        await page.keyboard.press('KeyJ');
    }, /^fire = j$/m],
    ['quit, by pressing Esc', async (page) => {
        await page.click('#zk-set-keys-quit + button');
        await page.keyboard.press('Escape');
    }, /^quit = escape$/m],
    ['the gamepad\'s pause, typed', async (page) => {
        await page.fill('#zk-set-gamepad-pause', 'start y');
        await page.press('#zk-set-gamepad-pause', 'Tab');
    }, /^\[gamepad\][^[]*^pause = start y$/m],
];
const PLAYER_TEXT = '# my own settings\n[window]\nscaling = whole   # crisp on my screen\n';

async function settingsAndHelp(context, say, shotDir) {
    await context.addInitScript((t) => {
        if (!sessionStorage.getItem('seeded')) {
            localStorage.setItem('zandork/settings.ini', t);
            sessionStorage.setItem('seeded', '1');
        }
    }, PLAYER_TEXT);
    const { page, watch } = await newPage(context, 'settings: the title');
    await page.keyboard.down('Space');
    await page.waitForTimeout(300);
    await page.keyboard.up('Space');
    await page.waitForTimeout(1000);

    // The help (F1) shows the keys as bound and holds the game; Esc closes it.
    const help = await holdsTheGame(page, async () => {
        await page.keyboard.press('F1');
        check(await page.isVisible('#zk-help-panel'), 'F1 opened no help');
    }, async () => {
        await page.screenshot({ path: shotPath(shotDir, 'help desktop') });
        await page.keyboard.press('Escape');
        check(!(await page.isVisible('#zk-help-panel')), 'Esc did not close the help');
    }, 'the help');
    check(!(await page.evaluate(() => Module.zkPage.endedShown())), 'the Esc that closed the help reached the game and ended it');
    const helpKeys = await page.textContent('#zk-help-keys');
    check(/space/.test(helpKeys) && /escape/.test(helpKeys), `the help does not show the keys as bound: ${helpKeys}`);
    say(`help: F1 opens it with the keys as bound, the game held (${help.running} pictures in 0.6 s before, ${help.held} while open), Esc closes it`);

    // The settings form holds the game too, and each change is one line of the text.
    let stepsShown = 0;
    await holdsTheGame(page, async () => {
        await page.click('#zk-settings');
        check(await page.isVisible('#zk-settings-form'), 'the settings button opens no form');
    }, async () => {
        check(await page.inputValue('#zk-set-scaling') === 'whole', 'the form does not show the stored scaling = whole');
        for (const [what, change, line] of FORM_CASES) {
            await change(page);
            const text = await stored(page, 'settings.ini');
            check(line.test(text), `${what}: the stored text lacks ${line}:\n${text}`);
            check(text.startsWith('# my own settings\n[window]\n') && text.includes('\nscaling = whole   # crisp on my screen\n'),
                `${what}: the player's own lines did not stay as they were:\n${text}`);
            ++stepsShown;
        }
        await page.screenshot({ path: shotPath(shotDir, 'settings desktop'), fullPage: false });
        await page.click('#zk-settings-close');
    }, 'the settings');
    const text = await stored(page, 'settings.ini');
    check(text.includes('# my own settings') && text.includes('scaling = whole   # crisp on my screen'),
        `the form lost the player's comments:\n${text}`);
    check((await page.evaluate(() => Module.zkPage.view())).aspect === 'square', 'aspect = square in the form did not change the view at once');
    say(`settings: the form held the game; ${stepsShown} changes (${FORM_CASES.map((c) => c[0]).join(', ')}) each stored as one line, comments kept`);

    // A bad line typed under "advanced" is named in the form as the game names it.
    await page.click('#zk-settings');
    await page.click('#zk-settings-advanced summary');
    await page.fill('#zk-settings-text', '[window]\nscaling = bogus\n');
    await page.click('#zk-settings-save');
    const warned = await page.textContent('#zk-settings-warnings');
    check(/settings\.ini:2: bad value "bogus" for scaling/.test(warned), `a bad line is not named in the form: ${warned}`);
    await page.click('#zk-settings-reset');
    await page.click('#zk-settings-close');
    say('settings: a bad line under "advanced" is named in the form as the game says it');

    // The next game plays with the key pressed into the form: J fires, so J starts one.
    await page.click('#zk-settings');
    await page.selectOption('#zk-set-adapter', 'vga'); // the ship is found by its VGA colour
    await page.click('#zk-set-keys-fire + button');
    await page.keyboard.press('KeyJ');
    await page.click('#zk-settings-close');
    await endWithEsc(page, 'settings, to take them');
    const shown = await presents(page);
    await page.keyboard.press('Space');
    await waitForTitle(page, 'settings: the next title', shown);
    await page.keyboard.down('KeyJ');
    try {
        await waitFor(page, () => {
            const b = Module.zkPage.frameBytes();
            for (let i = 0; i < 150 * 320 * 4; i += 4) if (b[i] === 0x6d && b[i + 1] === 0xaa && b[i + 2] === 0xff) return true;
            return false;
        }, null, 20_000, 'J, bound to fire in the form, started no game');
    } finally {
        await page.keyboard.up('KeyJ');
    }
    say('settings: fire bound to J by pressing it in the form starts the next game with J');
    check(watch.errors.length === 0, `settings: the page threw: ${watch.errors.join('; ')}`);
    await page.close();
}

// After Esc: the end screen says so, offers "play again" (which starts a new game at
// the title), the recording and the help; looked at on a desktop, a phone and at full
// HD.
async function endScreen(context, say, shotDir) {
    const browser = context.browser();
    for (const [name, options] of [
        ['desktop', { viewport: { width: 1024, height: 768 } }],
        ['full hd', { viewport: { width: 1920, height: 1080 } }],
        ['phone', { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true }],
    ]) {
        const own = await browser.newContext(options);
        own.siteUrl = context.siteUrl;
        try {
            const { page, watch } = await newPage(own, `the end (${name}): the title`);
            await endWithEsc(page, `the end (${name})`);
            const play = page.locator('#zk-again-play');
            check(await play.isVisible() && (await play.textContent()).trim() === 'Play again',
                `the end (${name}): no "Play again" button`);
            check(/Thanks for playing/.test(await page.textContent('#zk-again-title')), `the end (${name}): the end screen has no title`);
            check(await page.isVisible('#zk-again .zk-download-rec'), `the end (${name}): no recording to download`);
            const box = await play.boundingBox();
            const vp = options.viewport;
            check(box.x >= 0 && box.y >= 0 && box.x + box.width <= vp.width && box.y + box.height <= vp.height,
                `the end (${name}): "Play again" lies outside the viewport`);
            await page.screenshot({ path: shotPath(shotDir, `end ${name}`) });
            if (name === 'phone') {
                await page.click('#zk-help');
                await page.screenshot({ path: shotPath(shotDir, 'help phone') });
                await page.click('#zk-help-close');
                await page.click('#zk-settings');
                await page.screenshot({ path: shotPath(shotDir, 'settings phone') });
                await page.click('#zk-settings-close');
            }
            const shown = await presents(page);
            await play.click();
            check(!(await page.evaluate(() => Module.zkPage.endedShown())), `the end (${name}): "Play again" left the end screen up`);
            await waitForTitle(page, `the end (${name}): the new game's title`, shown);
            check(watch.errors.length === 0, `the end (${name}): the page threw: ${watch.errors.join('; ')}`);
            say(`the end (${name}): "Thanks for playing", "Play again" on screen starts a new game at the title`);
        } finally {
            await own.close();
        }
    }
}

async function main() {
    const [siteDir, shotArg] = process.argv.slice(2);
    if (!siteDir) {
        console.error('usage: node tests/web/page_around_test.mjs SITE_DIR [SHOT_DIR]');
        process.exit(1);
    }
    const shotDir = path.resolve(shotArg ?? path.join(siteDir, '..', 'page-shots'));
    fs.mkdirSync(shotDir, { recursive: true });
    await runCases('page_around_test', siteDir, [
        ['touch screens', (c, say) => touchScreens(c, say, shotDir)],
        ['the help and the settings form', (c, say) => settingsAndHelp(c, say, shotDir)],
        ['the end screen', (c, say) => endScreen(c, say, shotDir)],
    ]);
}

main().catch((e) => {
    console.error(`FAIL: ${e.message}`);
    process.exit(1);
});
