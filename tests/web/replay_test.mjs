// A mission's winning recording flown in the browser build, unpaced, and the pictures it
// shows at chosen flips compared pixel for pixel with the native runner's screenshots of
// the same flips. The two builds share every line of the game and the machine model, so
// any difference is a fault of the web host or the page (a wrong colour order, a frame
// shown late, a row dropped).
//
// usage: node tests/web/replay_test.mjs SITE_DIR MISSION FLIP:FILE.png [FLIP:FILE.png ...]
// exit 0 when the mission is won and every picture equals its PNG, 1 otherwise.

import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { pathToFileURL } from 'node:url';

const WIDTH = 320;
const HEIGHT = 200;

// ---------------------------------------------------------------------------------------
// PNG reading: enough for the runner's screenshots (8-bit RGB) and anything an image tool
// may turn them into (RGBA, grey, palette), never interlaced, never 16-bit.

const PNG_SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

function paeth(a, b, c) {
    const p = a + b - c;
    const pa = Math.abs(p - a);
    const pb = Math.abs(p - b);
    const pc = Math.abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// Returns { width, height, rgba } with rgba a Uint8Array of width * height * 4 bytes.
export function decodePng(bytes, name = 'PNG') {
    const fail = (why) => {
        throw new Error(`${name}: ${why}`);
    };
    if (bytes.length < 8 || !bytes.subarray(0, 8).equals(PNG_SIGNATURE)) fail('not a PNG file');
    let pos = 8;
    let header = null;
    let palette = null;
    let paletteAlpha = null;
    const data = [];
    for (;;) {
        if (pos + 8 > bytes.length) fail('ends before its IEND chunk');
        const length = bytes.readUInt32BE(pos);
        const type = bytes.toString('latin1', pos + 4, pos + 8);
        const body = bytes.subarray(pos + 8, pos + 8 + length);
        if (body.length !== length) fail(`chunk ${type} runs past the end of the file`);
        pos += 12 + length;
        if (type === 'IHDR') {
            header = {
                width: body.readUInt32BE(0),
                height: body.readUInt32BE(4),
                depth: body[8],
                colourType: body[9],
                interlace: body[12],
            };
        } else if (type === 'PLTE') {
            palette = body;
        } else if (type === 'tRNS') {
            paletteAlpha = body;
        } else if (type === 'IDAT') {
            data.push(body);
        } else if (type === 'IEND') {
            break;
        }
    }
    if (!header) fail('has no IHDR chunk');
    const { width, height, depth, colourType, interlace } = header;
    if (interlace !== 0) fail('is interlaced, which these tests do not read');
    const channelsOf = { 0: 1, 2: 3, 3: 1, 4: 2, 6: 4 };
    const channels = channelsOf[colourType];
    if (channels === undefined) fail(`has unknown colour type ${colourType}`);
    if (colourType === 3 ? ![1, 2, 4, 8].includes(depth) : depth !== 8) {
        fail(`colour type ${colourType} at bit depth ${depth} is not read here`);
    }
    if (colourType === 3 && !palette) fail('is a palette image without a PLTE chunk');

    let raw;
    try {
        raw = zlib.inflateSync(Buffer.concat(data));
    } catch (e) {
        fail(`its image data does not inflate (${e.message})`);
    }
    const bitsPerPixel = depth * channels;
    const stride = Math.ceil((width * bitsPerPixel) / 8);
    const bpp = Math.max(1, bitsPerPixel >> 3); // the byte distance filters look back
    if (raw.length < height * (stride + 1)) fail('has fewer image bytes than its size needs');

    const lines = Buffer.alloc(height * stride);
    let prior = Buffer.alloc(stride);
    for (let y = 0; y < height; ++y) {
        const filter = raw[y * (stride + 1)];
        const src = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
        const out = lines.subarray(y * stride, (y + 1) * stride);
        for (let i = 0; i < stride; ++i) {
            const left = i >= bpp ? out[i - bpp] : 0;
            const up = prior[i];
            const upLeft = i >= bpp ? prior[i - bpp] : 0;
            let v;
            switch (filter) {
                case 0: v = src[i]; break;
                case 1: v = src[i] + left; break;
                case 2: v = src[i] + up; break;
                case 3: v = src[i] + ((left + up) >> 1); break;
                case 4: v = src[i] + paeth(left, up, upLeft); break;
                default: fail(`row ${y} has unknown filter type ${filter}`);
            }
            out[i] = v & 0xff;
        }
        prior = out;
    }

    const rgba = new Uint8Array(width * height * 4);
    for (let y = 0; y < height; ++y) {
        const line = lines.subarray(y * stride, (y + 1) * stride);
        for (let x = 0; x < width; ++x) {
            const o = (y * width + x) * 4;
            if (colourType === 3) {
                const bit = x * depth;
                const index = (line[bit >> 3] >> (8 - depth - (bit & 7))) & ((1 << depth) - 1);
                if (index * 3 + 2 >= palette.length) fail(`pixel ${x},${y} uses colour ${index}, past the palette`);
                rgba[o] = palette[index * 3];
                rgba[o + 1] = palette[index * 3 + 1];
                rgba[o + 2] = palette[index * 3 + 2];
                rgba[o + 3] = paletteAlpha && index < paletteAlpha.length ? paletteAlpha[index] : 255;
            } else {
                const p = x * channels;
                const grey = channels <= 2;
                rgba[o] = line[p];
                rgba[o + 1] = grey ? line[p] : line[p + 1];
                rgba[o + 2] = grey ? line[p] : line[p + 2];
                rgba[o + 3] = channels === 2 ? line[p + 1] : channels === 4 ? line[p + 3] : 255;
            }
        }
    }
    return { width, height, rgba };
}

// ---------------------------------------------------------------------------------------
// Comparing: the game's pictures are opaque, so only R, G and B count.

export function comparePictures(expected, actual) {
    let differing = 0;
    let first = null;
    for (let i = 0, n = WIDTH * HEIGHT; i < n; ++i) {
        const o = i * 4;
        if (expected[o] !== actual[o] || expected[o + 1] !== actual[o + 1] || expected[o + 2] !== actual[o + 2]) {
            if (!first) {
                first = {
                    x: i % WIDTH,
                    y: Math.floor(i / WIDTH),
                    expected: [expected[o], expected[o + 1], expected[o + 2]],
                    actual: [actual[o], actual[o + 1], actual[o + 2]],
                };
            }
            ++differing;
        }
    }
    return { differing, first };
}

function usage(why) {
    console.error(`replay_test: ${why}`);
    console.error('usage: node tests/web/replay_test.mjs SITE_DIR MISSION FLIP:FILE.png [FLIP:FILE.png ...]');
    process.exit(1);
}

async function main() {
    const [siteDir, missionArg, ...pairs] = process.argv.slice(2);
    if (!siteDir || !missionArg) usage('a site directory and a mission number are needed');
    const mission = Number(missionArg);
    if (!Number.isInteger(mission) || mission < 1 || mission > 10) usage(`"${missionArg}" is not a mission from 1 to 10`);
    if (pairs.length === 0) usage('at least one FLIP:FILE.png is needed');
    const expected = new Map();
    for (const pair of pairs) {
        const m = /^(\d+):(.+)$/.exec(pair);
        if (!m) usage(`"${pair}" is not FLIP:FILE.png`);
        const flip = Number(m[1]);
        const picture = decodePng(fs.readFileSync(m[2]), m[2]);
        if (picture.width !== WIDTH || picture.height !== HEIGHT) {
            usage(`${m[2]} is ${picture.width} x ${picture.height}, not the game's ${WIDTH} x ${HEIGHT}`);
        }
        expected.set(flip, { file: m[2], rgba: picture.rgba });
    }
    const recording = `recordings/mission${mission}.rec`;
    if (!fs.existsSync(path.join(siteDir, recording))) usage(`${path.join(siteDir, recording)} does not exist`);

    const { serveSite, launchBrowser, watchPage } = await import('./page_test.mjs');
    const server = await serveSite(siteDir);
    const browser = await launchBrowser();
    const failures = [];
    try {
        const page = await browser.newPage();
        const watch = watchPage(page);
        const flips = [...expected.keys()].sort((a, b) => a - b);
        const query = `?test=1&mission=${mission}&replay=${recording}&shots=${flips.join(',')}&fps=0`;
        console.log(`replay_test: mission ${mission}, ${server.url}/index.html${query}`);
        await page.goto(`${server.url}/index.html${query}`);
        await page.waitForFunction(() => window.Module?.zkPage?.result != null, null, { timeout: 600_000 })
            .catch(() => {
                throw new Error(`no result from the replay in 10 minutes; the page said:\n${watch.tail()}`);
            });
        const result = await page.evaluate(() => Module.zkPage.result);
        let parsed = null;
        try {
            parsed = JSON.parse(result);
        } catch {
            failures.push(`the result is not JSON: ${result}`);
        }
        if (parsed && parsed.replay !== 'won') failures.push(`the mission was not won: ${result}`);
        else console.log(`  result: ${result}`);

        for (const flip of flips) {
            const { file, rgba } = expected.get(flip);
            const b64 = await page.evaluate((f) => {
                const s = Module.zkPage.shots[f];
                if (!s) return null;
                let text = '';
                for (let i = 0; i < s.length; i += 0x8000) text += String.fromCharCode.apply(null, s.subarray(i, i + 0x8000));
                return btoa(text);
            }, flip);
            const shot = b64 === null ? null : new Uint8Array(Buffer.from(b64, 'base64'));
            if (!shot) {
                failures.push(`flip ${flip}: the page got no picture (compare with ${file})`);
                continue;
            }
            if (shot.length !== WIDTH * HEIGHT * 4) {
                failures.push(`flip ${flip}: the picture has ${shot.length} bytes, not ${WIDTH * HEIGHT * 4}`);
                continue;
            }
            const { differing, first } = comparePictures(rgba, shot);
            if (differing === 0) {
                console.log(`  flip ${flip}: equal to ${file}`);
            } else {
                failures.push(
                    `flip ${flip}: ${differing} pixels differ from ${file}; the first at ` +
                    `${first.x},${first.y}: expected rgb(${first.expected}), shown rgb(${first.actual})`);
            }
        }
        if (watch.errors.length) failures.push(`the page threw: ${watch.errors.join('; ')}`);
    } finally {
        await browser.close();
        await server.close();
    }
    if (failures.length) {
        for (const f of failures) console.error(`FAIL: ${f}`);
        process.exit(1);
    }
    console.log(`replay_test: mission ${mission} won, ${expected.size} pictures equal`);
}

if (import.meta.url === pathToFileURL(process.argv[1] ?? '').href) {
    main().catch((e) => {
        console.error(`FAIL: ${e.message}`);
        process.exit(1);
    });
}
