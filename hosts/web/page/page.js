// The page's half of the web host. This file is built into zandork.js (--pre-js), so it
// runs before the program starts, with the page's elements already in place (index.html
// loads zandork.js last). The C++ side reaches everything here through Module.zkPage.
//
// Names the C++ side, the tests and the benchmark use are written as quoted properties,
// so that a minifying pass can never rename one side of the contract and not the other.

(function () {
    'use strict';

    var WIDTH = 320;
    var HEIGHT = 200;
    var RATE = 44100; // the speaker model's samples per second

    // The queue of sound waiting in the worklet. Deeper than HIGH when new sound comes
    // means the player hears it late, so the oldest is dropped down to TARGET; after
    // running dry it waits for LOW before playing again, so one late batch does not turn
    // into a crackle of tiny gaps.
    var LOW_MS = 25;
    var TARGET_MS = 35;
    var HIGH_MS = 50;

    var hasDom = typeof document !== 'undefined' && typeof window !== 'undefined';
    var now = function () { return performance.now(); };
    var byId = function (id) { return hasDom ? document.getElementById(id) : null; };

    // -----------------------------------------------------------------------------------
    // The terminal: what the program prints, and the page's own notes.

    var terminal = byId('zk-terminal');
    var printed = [];
    var MAX_LINES = 300;

    function print(line, isError) {
        var text = String(line);
        printed.push(text);
        if (printed.length > MAX_LINES) printed.shift();
        if (!terminal) {
            (isError ? console.warn : console.log)(text);
            return;
        }
        var row = document.createElement('div');
        row.textContent = text;
        if (isError) row.className = 'err';
        terminal.appendChild(row);
        while (terminal.childNodes.length > MAX_LINES) terminal.removeChild(terminal.firstChild);
        terminal.hidden = false;
        terminal.scrollTop = terminal.scrollHeight;
    }

    // -----------------------------------------------------------------------------------
    // Storage. A browser that refuses it (private modes, blocked cookies, file:// in some
    // browsers) still gets a whole game; only the records go when the page does. A test
    // run (?test=1) keeps everything in memory: it never reads or writes the player's
    // records or settings, so a replay is the same in any browser and costs the player
    // nothing.

    var PREFIX = 'zandork/';
    var testRun = hasDom && new URLSearchParams(location.search).get('test') === '1';
    var store = null;
    var memory = Object.create(null);
    var storageNoted = false;

    function noteNoStorage() {
        if (storageNoted) return;
        storageNoted = true;
        print('This browser does not let the page keep anything: records and settings last until the page is closed.', true);
    }

    if (!testRun) {
        try {
            var probe = PREFIX + '.probe';
            window.localStorage.setItem(probe, '1');
            window.localStorage.removeItem(probe);
            store = window.localStorage;
        } catch (e) {
            store = null;
            if (hasDom) noteNoStorage();
        }
    }

    function storageGet(name) {
        var key = PREFIX + name;
        if (store) {
            try {
                var v = store.getItem(key);
                if (v !== null) return v;
            } catch (e) { /* fall back to what this page wrote */ }
        }
        return key in memory ? memory[key] : null;
    }

    function storageSet(name, value) {
        var key = PREFIX + name;
        var text = String(value);
        memory[key] = text;
        if (!store) return;
        try {
            store.setItem(key, text);
        } catch (e) {
            store = null; // full or withdrawn: keep on in memory
            noteNoStorage();
        }
    }

    // -----------------------------------------------------------------------------------
    // The best times, "best": the game's 20 bytes (ten little-endian times, missions 1 to
    // 10, 65535 for no record) as 40 hex digits. Every tab of the site shares them, so a
    // tab never stores only its own: it reads what is stored at that moment and keeps the
    // lower time of each mission, as two games on one data directory do. Something else
    // stored under the name is the player's to look at, never written over; capitals and
    // blanks or a line end around the digits are only how it was typed.

    var BEST = 'best';
    var MOST_BEST_TEXT = 200; // past this, no spelling of 40 digits is left to find
    var gameBest = null; // the times the game holds, as it last heard them from here
    var bestElsewhere = false; // another tab stored best times since the game last asked
    var bestNoted = false;

    // The ten times in `text`, missions 1 to 10; null when it is no best times.
    function bestTimes(text) {
        if (text.length > MOST_BEST_TEXT) return null;
        var m = /^\s*([0-9a-fA-F]{40})\s*$/.exec(text);
        if (!m) return null;
        var times = [];
        for (var k = 0; k < 10; ++k) times.push(parseInt(m[1].substr(4 * k + 2, 2) + m[1].substr(4 * k, 2), 16));
        return times;
    }

    function bestText(times) {
        return times.map(function (t) {
            var hex = (t | 0x10000).toString(16);
            return hex.substr(3, 2) + hex.substr(1, 2);
        }).join('');
    }

    function noteUnreadableBest() {
        if (bestNoted) return;
        bestNoted = true;
        print('zandork: "best": unreadable in the page\'s storage (not 20 bytes in hex); records will not be kept, and it is left as it is', true);
    }

    // What the game starts with: the stored times as 40 hex digits, '' when none are
    // stored, null when what is stored cannot be read.
    function storedBest() {
        var now = storageGet(BEST);
        if (now === null) return '';
        var times = bestTimes(now);
        if (!times) {
            noteUnreadableBest();
            return null;
        }
        gameBest = bestText(times);
        return gameBest;
    }

    // The game's times stored, each mission keeping the lower of the game's and what is
    // stored now; returns the times now kept (for the game to take on), or null when
    // what is stored cannot be read and so stays as it is.
    function storeBest(hex) {
        var ours = bestTimes(String(hex));
        if (!ours) return null;
        var now = storageGet(BEST);
        var theirs = now === null ? null : bestTimes(now);
        if (now !== null && !theirs) {
            noteUnreadableBest();
            return null;
        }
        var kept = theirs ? ours.map(function (t, k) { return Math.min(t, theirs[k]); }) : ours;
        var text = bestText(kept);
        // Written only when it changes a time: a record typed in capitals stays so.
        if (!theirs || text !== bestText(theirs)) storageSet(BEST, text);
        gameBest = text;
        return text;
    }

    // Another tab stored: its records join the game's at once. Tabs do not share one
    // lock, so a tab can store over another's store that it had not yet seen; the tab
    // whose records went missing hears of it here and stores them again. Each store
    // only lowers times, so the tabs settle on the lowest of every mission.
    if (store) {
        window.addEventListener('storage', function (e) {
            if (e.storageArea !== store) return;
            if (e.key === null || e.key === PREFIX + BEST) {
                if (gameBest !== null) storeBest(gameBest);
                bestElsewhere = true;
            }
            if (e.key === null || e.key === PREFIX + 'settings.ini') layout();
        });
    }

    // -----------------------------------------------------------------------------------
    // View settings. The page scales the picture, so it reads the two lines of the
    // settings text that concern it; the address wins over the text, as the environment
    // wins over the file on the desktop.

    function settingsValue(text, section, key) {
        var current = '';
        var found = null;
        String(text || '').split(/\r?\n/).forEach(function (raw) {
            var line = raw.replace(/#.*/, '').trim();
            if (!line) return;
            var head = /^\[([^\]]*)\]$/.exec(line);
            if (head) {
                current = head[1].trim().toLowerCase();
                return;
            }
            var eq = line.indexOf('=');
            if (eq < 0 || current !== section) return;
            if (line.slice(0, eq).trim().toLowerCase() === key) found = line.slice(eq + 1).trim().toLowerCase();
        });
        return found;
    }

    function queryValue(name) {
        if (!hasDom) return null;
        try {
            var v = new URLSearchParams(location.search).get(name);
            return v === null ? null : v.toLowerCase();
        } catch (e) {
            return null;
        }
    }

    var view = { aspect: '4:3', scaling: 'sharp' };

    function readView() {
        var text = storageGet('settings.ini');
        var aspect = queryValue('aspect') || settingsValue(text, 'window', 'aspect');
        var scaling = queryValue('scaling') || settingsValue(text, 'window', 'scaling');
        view.aspect = aspect === 'square' ? 'square' : '4:3';
        view.scaling = scaling === 'whole' || scaling === 'stretch' ? scaling : 'sharp';
    }

    // -----------------------------------------------------------------------------------
    // The picture. A frame is copied the moment it comes (its bytes live in the wasm
    // memory and change under us) and drawn at once, unless a frame was already drawn
    // since the last animation frame: then the newest is drawn at the next one, so an
    // unpaced game does not spend its time drawing pictures nobody sees.

    var stage = byId('zk-stage');
    var canvas = byId('zk-canvas');
    var target = canvas ? canvas.getContext('2d', { alpha: false }) : null;
    var source = null; // the 320 x 200 picture
    var sourceCtx = null;
    var large = null; // the picture blown up by whole pixels, for sharp scaling
    var largeCtx = null;
    var frame = null; // ImageData holding the newest frame
    var dirty = false;
    var drawnThisTick = false;
    var place = { w: 0, h: 0, kx: 1, ky: 1, direct: true };

    function makeCanvas(w, h) {
        var c = document.createElement('canvas');
        c.width = w;
        c.height = h;
        return c;
    }

    if (target) {
        source = makeCanvas(WIDTH, HEIGHT);
        sourceCtx = source.getContext('2d', { alpha: false });
        frame = sourceCtx.createImageData(WIDTH, HEIGHT);
    }

    // Where the picture goes in the stage, in device pixels: the same three ways the
    // desktop window scales (sharp, whole pixels only, stretched), on the old monitor's
    // 4:3 (each game row 1.2 rows tall) or on square pixels.
    function pictureSize(width, height) {
        var shownHeight = view.aspect === 'square' ? HEIGHT : 240;
        if (view.scaling === 'stretch') return { w: width, h: height };
        if (view.scaling === 'whole') {
            for (var k = Math.floor(width / WIDTH); k >= 1; --k) {
                var ky = view.aspect === 'square' ? k : Math.floor((k * 6 + 2) / 5);
                if (HEIGHT * ky <= height) return { w: WIDTH * k, h: HEIGHT * ky };
            }
        }
        var s = Math.min(width / WIDTH, height / shownHeight);
        return { w: Math.max(1, Math.round(WIDTH * s)), h: Math.max(1, Math.round(shownHeight * s)) };
    }

    function layout() {
        if (!canvas || !stage) return;
        readView();
        var dpr = window.devicePixelRatio || 1;
        var width = Math.max(1, Math.floor(stage.clientWidth * dpr));
        var height = Math.max(1, Math.floor(stage.clientHeight * dpr));
        var size = pictureSize(width, height);
        if (canvas.width !== size.w) canvas.width = size.w;
        if (canvas.height !== size.h) canvas.height = size.h;
        canvas.style.width = size.w / dpr + 'px';
        canvas.style.height = size.h / dpr + 'px';
        place.w = size.w;
        place.h = size.h;
        place.kx = Math.max(1, Math.ceil(size.w / WIDTH));
        place.ky = Math.max(1, Math.ceil(size.h / HEIGHT));
        // Whole multiples need no blending; anything else is blown up by whole pixels
        // first and then brought down smoothly, so only the one row or column where two
        // game pixels meet is blended and every pixel stays a crisp block.
        place.direct = size.w % WIDTH === 0 && size.h % HEIGHT === 0;
        if (!place.direct) {
            var lw = WIDTH * place.kx;
            var lh = HEIGHT * place.ky;
            if (!large) {
                large = makeCanvas(lw, lh);
                largeCtx = large.getContext('2d', { alpha: false });
            } else if (large.width !== lw || large.height !== lh) {
                large.width = lw;
                large.height = lh;
            }
        }
        if (presents > 0) draw();
    }

    function draw() {
        dirty = false;
        drawnThisTick = true;
        if (!target) return;
        sourceCtx.putImageData(frame, 0, 0);
        if (place.direct) {
            target.imageSmoothingEnabled = false;
            target.drawImage(source, 0, 0, place.w, place.h);
        } else {
            largeCtx.imageSmoothingEnabled = false;
            largeCtx.drawImage(source, 0, 0, large.width, large.height);
            target.imageSmoothingEnabled = true;
            target.imageSmoothingQuality = 'low';
            target.drawImage(large, 0, 0, place.w, place.h);
        }
    }

    var presents = 0;
    var firstPictureMs = null;
    var lastPresentMs = null;
    var presentGaps = newStat();

    function present(rgba) {
        var t = now();
        if (frame) frame.data.set(rgba.length === frame.data.length ? rgba : rgba.subarray(0, frame.data.length));
        if (firstPictureMs === null) {
            firstPictureMs = t;
            page['firstPictureMs'] = t;
            var loading = byId('zk-loading');
            if (loading) loading.hidden = true;
        } else {
            addStat(presentGaps, t - lastPresentMs);
        }
        lastPresentMs = t;
        ++presents;
        if (drawnThisTick) dirty = true;
        else draw();
    }

    // -----------------------------------------------------------------------------------
    // Figures for the benchmark: smallest, mean and largest of a series.

    function newStat() { return { n: 0, sum: 0, min: Infinity, max: -Infinity }; }
    function addStat(s, v) {
        s.n += 1;
        s.sum += v;
        if (v < s.min) s.min = v;
        if (v > s.max) s.max = v;
    }
    function showStat(s) {
        return s.n ? { n: s.n, min: s.min, avg: s.sum / s.n, max: s.max } : { n: 0, min: null, avg: null, max: null };
    }

    // -----------------------------------------------------------------------------------
    // Sound. The speaker's samples go to an AudioWorklet that plays them in order. Its
    // source is carried here and loaded from a data: address, because a blob: address
    // is refused on a page opened from a file.

    var WORKLET_SOURCE = [
        'var RATE = ' + RATE + ';',
        'var LOW = Math.round(RATE * ' + LOW_MS + ' / 1000);',
        'var TARGET = Math.round(RATE * ' + TARGET_MS + ' / 1000);',
        'var HIGH = Math.round(RATE * ' + HIGH_MS + ' / 1000);',
        'var CAPACITY = RATE;', // a second; more than that is a queue gone wrong
        'class ZkSpeaker extends AudioWorkletProcessor {',
        '  constructor() {',
        '    super();',
        '    this.ring = new Float32Array(CAPACITY);',
        '    this.read = 0;',
        '    this.count = 0;',
        '    this.received = 0;',
        '    this.dropped = 0;',
        '    this.underruns = 0;',
        '    this.waiting = true;',
        '    this.frac = 0;',
        '    this.step = RATE / sampleRate;', // sampleRate: the context's, a worklet global
        '    this.last = 0;',
        '    this.blocks = 0;',
        '    this.port.onmessage = (e) => this.take(e.data);',
        '  }',
        '  drop(n) {',
        '    n = Math.min(n, this.count);',
        '    this.read = (this.read + n) % CAPACITY;',
        '    this.count -= n;',
        '    this.dropped += n;',
        '  }',
        '  take(samples) {',
        '    if (!samples || !samples.length) return;',
        // The queue as new sound comes is how late the player hears it.
        '    if (this.count > HIGH) this.drop(this.count - TARGET);',
        '    var from = Math.max(0, samples.length - CAPACITY);',
        '    var n = samples.length - from;',
        '    this.dropped += from;',
        '    if (this.count + n > CAPACITY) this.drop(this.count + n - CAPACITY);',
        '    var write = (this.read + this.count) % CAPACITY;',
        '    for (var i = from; i < samples.length; ++i) {',
        '      this.ring[write] = samples[i] / 32768;',
        '      if (++write === CAPACITY) write = 0;',
        '    }',
        '    this.count += n;',
        '    this.received += samples.length;',
        '  }',
        '  process(inputs, outputs) {',
        '    var out = outputs[0];',
        '    var first = out[0];',
        '    if (!first) return true;',
        '    if (this.waiting && this.count >= LOW) this.waiting = false;',
        '    for (var i = 0; i < first.length; ++i) {',
        '      if (!this.waiting && this.count > 0) {',
        '        var a = this.ring[this.read];',
        '        var b = this.count > 1 ? this.ring[(this.read + 1) % CAPACITY] : a;',
        '        this.last = a + (b - a) * this.frac;',
        '        this.frac += this.step;',
        '        while (this.frac >= 1 && this.count > 0) {',
        '          this.frac -= 1;',
        '          this.read = (this.read + 1) % CAPACITY;',
        '          this.count -= 1;',
        '        }',
        '        if (this.count === 0) { this.waiting = true; this.underruns += 1; }',
        '      } else {',
        // Dry: fall to silence over a few samples rather than in one click.
        '        this.last *= 0.92;',
        '      }',
        '      first[i] = this.last;',
        '    }',
        '    for (var c = 1; c < out.length; ++c) out[c].set(first);',
        '    if (++this.blocks % 4 === 0) {',
        '      this.port.postMessage({',
        '        queued: this.count, received: this.received, dropped: this.dropped,',
        '        underruns: this.underruns, playing: !this.waiting,',
        '        time: currentTime + first.length / sampleRate,',
        '      });',
        '    }',
        '    return true;',
        '  }',
        '}',
        "registerProcessor('zk-speaker', ZkSpeaker);",
    ].join('\n');

    var audio = {
        ctx: null,
        node: null,
        gain: null,
        failed: false,
        muted: storageGet('page-muted') === '1',
        pending: [], // sound that came before the worklet was ready
        pendingSamples: 0,
        posted: 0,
        report: null,
        queue: newStat(),
        sent: 0,
    };

    function soundButton() {
        var b = byId('zk-sound');
        if (!b) return;
        var text;
        var title;
        if (audio.failed) {
            text = 'No sound';
            title = 'This browser cannot play the game\'s sound';
        } else if (!audio.ctx || audio.ctx.state !== 'running') {
            text = 'Sound off';
            title = 'The sound starts with your first key or click';
        } else {
            text = audio.muted ? 'Sound muted' : 'Sound on';
            title = audio.muted ? 'Click to hear the game again' : 'Click to mute the game';
        }
        b.textContent = text;
        b.title = title;
        b.setAttribute('aria-pressed', audio.ctx && !audio.muted ? 'true' : 'false');
    }

    function noSound(why) {
        audio.failed = true;
        print('The game\'s sound could not start: ' + why, true);
        soundButton();
    }

    // A sound that cannot start must never keep the key that tried from the game.
    function startAudio() {
        try {
            startAudioNow();
        } catch (e) {
            noSound(e && e.message ? e.message : String(e));
        }
    }

    function startAudioNow() {
        if (audio.failed) return;
        if (audio.ctx) {
            if (audio.ctx.state === 'suspended') audio.ctx.resume().then(soundButton, function () {});
            return;
        }
        var Context = window.AudioContext || window.webkitAudioContext;
        if (!Context || typeof AudioWorkletNode === 'undefined') {
            // Also what a page served over plain http from another machine sees.
            noSound('this browser offers no AudioWorklet here');
            return;
        }
        var ctx;
        try {
            // At the speaker's own rate the worklet copies samples straight through;
            // a browser that will not run at it gets them resampled.
            ctx = new Context({ sampleRate: RATE, latencyHint: 'interactive' });
        } catch (e) {
            ctx = new Context({ latencyHint: 'interactive' });
        }
        audio.ctx = ctx;
        if (!ctx.audioWorklet) {
            noSound('this browser offers no AudioWorklet here');
            return;
        }
        ctx.onstatechange = soundButton;
        var url = 'data:text/javascript;charset=utf-8,' + encodeURIComponent(WORKLET_SOURCE);
        ctx.audioWorklet.addModule(url).then(function () {
            var node = new AudioWorkletNode(ctx, 'zk-speaker', {
                numberOfInputs: 0,
                numberOfOutputs: 1,
                outputChannelCount: [1],
            });
            node.port.onmessage = function (e) {
                audio.report = e.data;
                addStat(audio.queue, (e.data.queued * 1000) / RATE);
            };
            audio.gain = ctx.createGain();
            audio.gain.gain.value = audio.muted ? 0 : 1;
            node.connect(audio.gain).connect(ctx.destination);
            audio.node = node;
            // What waited is older than the queue may be: keep only its newest part.
            var keep = Math.round((RATE * TARGET_MS) / 1000);
            var waiting = audio.pending;
            audio.pending = [];
            audio.pendingSamples = 0;
            var total = 0;
            for (var i = waiting.length - 1; i >= 0 && total < keep; --i) total += waiting[i].length;
            waiting.slice(i + 1).forEach(post);
            soundButton();
        }).catch(function (e) {
            noSound(e && e.message ? e.message : String(e));
        });
        if (ctx.state === 'suspended') ctx.resume().then(soundButton, function () {});
        soundButton();
    }

    function post(samples) {
        audio.posted += samples.length;
        audio.node.port.postMessage(samples, [samples.buffer]);
    }

    function playAudio(samples) {
        if (!audio.ctx || audio.failed) return; // no gesture yet: the sound of now is lost
        var copy = new Int16Array(samples); // the view is into wasm memory
        audio.sent += copy.length;
        if (audio.node) {
            post(copy);
        } else {
            audio.pending.push(copy);
            audio.pendingSamples += copy.length;
            var cap = Math.round((RATE * HIGH_MS) / 1000) * 4;
            while (audio.pendingSamples > cap && audio.pending.length > 1) {
                audio.pendingSamples -= audio.pending.shift().length;
            }
        }
    }

    // The queue now, from the worklet's last word and the time gone since.
    function audioQueuedMs() {
        if (!audio.ctx || audio.failed) return 0;
        var samples = audio.pendingSamples;
        var r = audio.report;
        if (r) {
            var inFlight = audio.posted - r.received;
            var played = r.playing ? Math.max(0, audio.ctx.currentTime - r.time) * RATE : 0;
            samples += inFlight + Math.max(0, r.queued - played);
        } else {
            samples += audio.posted;
        }
        return (samples * 1000) / RATE;
    }

    function toggleMute() {
        if (!audio.ctx) {
            startAudio();
            return;
        }
        audio.muted = !audio.muted;
        storageSet('page-muted', audio.muted ? '1' : '0');
        if (audio.gain) audio.gain.gain.value = audio.muted ? 0 : 1;
        soundButton();
    }

    // -----------------------------------------------------------------------------------
    // Input: keys by their place on the keyboard, and the first standard gamepad, as
    // [kind, a, b, time] events for the C++ side to take.

    var events = [];
    var heldKeys = new Map(); // KeyboardEvent.code -> usage, for the keys the game saw go down
    var swallowed = new Set(); // keys whose press the page kept for itself; their release too
    var usageOf = new Map();
    var BROWSER_KEYS = new Set(['F5', 'F11', 'F12']);
    var keysNoted = false;

    // The game's own table turns a code into a key (zk_dom_key). Keys come while the
    // game sleeps between frames, and ccall then hands back a promise instead of the
    // number (it takes any call during a sleep for an asynchronous one), so the export
    // is called directly with the code written into a buffer of our own. Codes are short
    // ASCII names.
    var codeBuffer = 0;
    var CODE_BUFFER_SIZE = 64;

    function wasmBytes() {
        if (Module['HEAPU8']) return Module['HEAPU8'];
        // Newer emscripten keeps the view to itself, in this same script.
        return typeof HEAPU8 !== 'undefined' ? HEAPU8 : null;
    }

    function keyUsage(code) {
        if (!code) return 0;
        if (usageOf.has(code)) return usageOf.get(code);
        if (!Module['calledRun']) return 0;
        var lookup = Module['_zk_dom_key'];
        var malloc = Module['_malloc'];
        if (typeof lookup !== 'function' || typeof malloc !== 'function' || !wasmBytes()) {
            if (!keysNoted) print('The keyboard cannot be read: this build exports no zk_dom_key or malloc.', true);
            keysNoted = true;
            return 0;
        }
        if (code.length >= CODE_BUFFER_SIZE || !/^[\x20-\x7e]+$/.test(code)) return 0;
        var usage = 0;
        try {
            if (!codeBuffer) codeBuffer = malloc(CODE_BUFFER_SIZE);
            var heap = wasmBytes(); // anew each time: a grown memory has a new view
            for (var i = 0; i < code.length; ++i) heap[codeBuffer + i] = code.charCodeAt(i);
            heap[codeBuffer + code.length] = 0;
            usage = lookup(codeBuffer);
        } catch (e) {
            return 0; // not ready: ask again next time
        }
        if (typeof usage !== 'number') return 0;
        usageOf.set(code, usage | 0);
        return usage | 0;
    }

    function typingIn(target) {
        if (!target || !target.tagName) return false;
        var tag = target.tagName;
        return tag === 'TEXTAREA' || tag === 'INPUT' || tag === 'SELECT' || target.isContentEditable;
    }

    var counted = [0, 0, 0, 0]; // events handed over, by kind
    var recent = []; // the last events, for the tests
    var serial = 0; // events ever handed over; recent[0] is number serial - recent.length

    function push(kind, a, b, time) {
        events.push(kind, a, b, time);
        counted[kind] += 1;
        serial += 1;
        recent.push([kind, a, b, time]);
        if (recent.length > 256) recent.shift();
    }

    // The events from number `from` on (as many of them as are still kept).
    function inputLog(from) {
        var first = serial - recent.length;
        return recent.slice(Math.max(0, (from || 0) - first));
    }

    function releaseKeys(time) {
        heldKeys.forEach(function (usage) { push(1, usage, 0, time); });
        heldKeys.clear();
    }

    function onKey(e, down) {
        if (settingsOpen() || typingIn(e.target)) return;
        if (down) startAudio();
        hideStartHint();
        if (!down && swallowed.has(e.code)) {
            swallowed.delete(e.code);
            e.preventDefault();
            return;
        }
        if (down && e.code === 'Enter' && e.altKey && !e.ctrlKey && !e.metaKey) {
            // The desktop window's fullscreen key; the game never sees this Enter.
            e.preventDefault();
            if (!e.repeat) {
                swallowed.add(e.code);
                toggleFullscreen();
            }
            return;
        }
        if (down && endedShown) {
            if (BROWSER_KEYS.has(e.code) || e.ctrlKey || e.metaKey) return;
            e.preventDefault();
            if (e.repeat) return;
            swallowed.add(e.code);
            askRestart();
            return;
        }
        var usage = keyUsage(e.code);
        if (!usage) return;
        if (!e.ctrlKey && !e.metaKey && !BROWSER_KEYS.has(e.code)) e.preventDefault();
        if (e.repeat) return;
        if (down) {
            if (heldKeys.has(e.code)) return;
            heldKeys.set(e.code, usage);
            push(1, usage, 1, e.timeStamp);
        } else if (heldKeys.has(e.code)) {
            heldKeys.delete(e.code);
            push(1, usage, 0, e.timeStamp);
        }
    }

    var pad = { index: -1, buttons: [], axes: [], lastPoll: -Infinity };

    function releasePad(time) {
        pad.buttons.forEach(function (v, i) { if (v) push(2, i, 0, time); });
        pad.axes.forEach(function (v, i) { if (v) push(3, i, 0, time); });
        pad.buttons = [];
        pad.axes = [];
    }

    function pollPads() {
        var t = now();
        if (t - pad.lastPoll < 4) return;
        pad.lastPoll = t;
        if (!hasDom || typeof navigator.getGamepads !== 'function' || document.hidden) return;
        var list;
        try {
            list = navigator.getGamepads();
        } catch (e) {
            return; // refused by the page's permissions
        }
        var found = null;
        for (var i = 0; list && i < list.length; ++i) {
            if (list[i] && list[i].connected && list[i].mapping === 'standard') {
                found = list[i];
                break;
            }
        }
        if (!found || found.index !== pad.index) {
            releasePad(t);
            pad.index = found ? found.index : -1;
            if (!found) return;
        }
        var buttons = Math.min(found.buttons.length, 17);
        var pressed = false;
        for (var b = 0; b < buttons; ++b) {
            var down = found.buttons[b].pressed ? 1 : 0;
            if (down !== (pad.buttons[b] || 0)) {
                pad.buttons[b] = down;
                push(2, b, down, t);
                pressed = pressed || down === 1;
            }
        }
        // A player on the sofa asks for another game with the pad.
        if (pressed && endedShown) askRestart();
        var axes = Math.min(found.axes.length, 4);
        for (var a = 0; a < axes; ++a) {
            var v = Math.max(-1, Math.min(1, found.axes[a] || 0));
            if (Math.abs(v - (pad.axes[a] || 0)) > 0.01) {
                pad.axes[a] = v;
                push(3, a, v, t);
            }
        }
    }

    // At most `most` events when given (the rest wait for the next call), all otherwise.
    function takeInput(most) {
        pollPads();
        var n = events.length;
        if (most >= 0) n = Math.min(n, Math.floor(most) * 4);
        var out = new Float64Array(events.slice(0, n));
        events.splice(0, n);
        return out;
    }

    // Away from the page the keys' releases never come: the game gets them now.
    function letGo() {
        var t = now();
        releaseKeys(t);
        releasePad(t);
        pad.index = -1;
    }

    // -----------------------------------------------------------------------------------
    // The animation frame: the display's rate, the gamepad, the picture held back.

    var gaps = [];
    var lastTick = null;
    var ticks = 0;

    function tick(t) {
        ++ticks;
        if (lastTick !== null) {
            var gap = t - lastTick;
            // A hidden page has no frames; the gap over it says nothing of the display.
            if (gap > 0 && gap < 250) {
                gaps.push(gap);
                if (gaps.length > 60) gaps.shift();
            }
        }
        lastTick = t;
        pollPads();
        if (dirty) draw();
        drawnThisTick = false;
        window.requestAnimationFrame(tick);
    }

    function refreshHz() {
        if (gaps.length < 20) return 0;
        var sorted = gaps.slice().sort(function (a, b) { return a - b; });
        var mid = sorted.length >> 1;
        var median = sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
        return median > 0 ? 1000 / median : 0;
    }

    // -----------------------------------------------------------------------------------
    // The overlays: "click or press a key" until sound may start, "play again" at the end.

    var endedShown = false;
    var restart = false;
    var exitCode = null;

    function hideStartHint() {
        var hint = byId('zk-start');
        if (hint) hint.hidden = true;
    }

    function ended(code) {
        exitCode = code | 0;
        endedShown = true;
        events.length = 0;
        // A run that ended before its first picture (or before any key) leaves no
        // "Running..." or "press a key to start" over the end.
        var loading = byId('zk-loading');
        if (loading) loading.hidden = true;
        hideStartHint();
        var box = byId('zk-again');
        if (box) {
            var note = byId('zk-again-code');
            if (note) {
                note.textContent = exitCode ? 'The game ended with exit code ' + exitCode + '.' : '';
                note.hidden = !exitCode;
            }
            box.hidden = false;
        }
    }

    function askRestart() {
        if (!endedShown) return;
        endedShown = false;
        restart = true;
        events.length = 0;
        var box = byId('zk-again');
        if (box) box.hidden = true;
    }

    function restartRequested() {
        if (!restart) return false;
        restart = false;
        return true;
    }

    // -----------------------------------------------------------------------------------
    // Fullscreen and the settings panel.

    function toggleFullscreen() {
        if (!stage) return;
        var current = document.fullscreenElement || document.webkitFullscreenElement;
        if (current) {
            (document.exitFullscreen || document.webkitExitFullscreen).call(document);
            return;
        }
        var request = stage.requestFullscreen || stage.webkitRequestFullscreen;
        if (!request) {
            print('This browser has no fullscreen for the page.', true);
            return;
        }
        var result = request.call(stage);
        if (result && result.catch) {
            result.catch(function (e) { print('Fullscreen was refused: ' + (e && e.message ? e.message : e), true); });
        }
    }

    var EXAMPLE_SETTINGS = [
        '[game]',
        'fps = 35              # page flips per second; 0 runs as fast as it goes',
        'pace = exact          # exact (35 fps), or display: whole refreshes of the screen',
        'adapter = vga         # or ega, for the old card\'s look',
        '[window]',
        'scaling = sharp       # sharp, whole (whole pixels only) or stretch',
        'aspect = 4:3          # 4:3 like the old monitor, or square pixels',
        '[keys]                # a-z 0-9 f1-f12 up down left right space return escape tab',
        'fire = space lctrl    # lctrl rctrl lalt lshift kp0-kp9 kpenter ... or none',
        '[gamepad]             # a b x y back start dpup dpdown ... leftx- leftx+ lefty- ...',
        'fire = a x',
        'threshold = 50        # how far a stick must go, in percent',
        '',
    ].join('\n');

    var panel = byId('zk-settings-panel');
    var panelText = byId('zk-settings-text');
    var panelNote = byId('zk-settings-note');

    function settingsOpen() {
        return !!panel && !panel.hidden;
    }

    function openSettings() {
        if (!panel) return;
        letGo(); // the keys now type into the panel
        panelText.value = storageGet('settings.ini') || '';
        panelText.placeholder = EXAMPLE_SETTINGS;
        panelNote.textContent = 'Kept in this browser. An empty text means the defaults.';
        panel.hidden = false;
        panelText.focus();
    }

    function closeSettings() {
        if (!panel) return;
        panel.hidden = true;
        if (document.activeElement && document.activeElement.blur) document.activeElement.blur();
    }

    function saveSettings() {
        storageSet('settings.ini', panelText.value);
        layout();
        panelNote.textContent = 'Saved: applies to the next game (the view changes at once).';
    }

    function resetSettings() {
        panelText.value = '';
        storageSet('settings.ini', '');
        layout();
        panelNote.textContent = 'Back to the defaults: applies to the next game.';
    }

    // -----------------------------------------------------------------------------------
    // The page's wiring.

    function button(id, action) {
        var b = byId(id);
        if (!b) return;
        b.addEventListener('click', function (e) {
            action(e);
            // A focused button would take the next Space (fire) as a click.
            b.blur();
        });
    }

    if (hasDom) {
        window.addEventListener('keydown', function (e) { onKey(e, true); });
        window.addEventListener('keyup', function (e) { onKey(e, false); });
        window.addEventListener('pointerdown', function (e) {
            startAudio();
            hideStartHint();
            if (endedShown && !settingsOpen() && stage && stage.contains(e.target)) askRestart();
        });
        window.addEventListener('blur', letGo);
        document.addEventListener('visibilitychange', function () {
            if (document.hidden) letGo();
        });
        document.addEventListener('fullscreenchange', layout);
        document.addEventListener('webkitfullscreenchange', layout);
        window.addEventListener('resize', layout);
        if (typeof ResizeObserver === 'function' && stage) new ResizeObserver(layout).observe(stage);

        button('zk-fullscreen', toggleFullscreen);
        button('zk-settings', function () { if (settingsOpen()) closeSettings(); else openSettings(); });
        button('zk-sound', toggleMute);
        button('zk-settings-save', saveSettings);
        button('zk-settings-reset', resetSettings);
        button('zk-settings-example', function () { panelText.value = EXAMPLE_SETTINGS; });
        button('zk-settings-close', closeSettings);
        if (panel) {
            panel.addEventListener('keydown', function (e) {
                if (e.key === 'Escape') {
                    e.preventDefault();
                    closeSettings();
                }
            });
        }
        layout();
        soundButton();
        window.requestAnimationFrame(tick);
    }

    // -----------------------------------------------------------------------------------
    // What the C++ side calls, and what the tests and the benchmark read.

    var page = {
        'present': present,
        'audio': playAudio,
        'audioQueuedMs': audioQueuedMs,
        'takeInput': takeInput,
        'hidden': function () { return hasDom ? !!document.hidden : false; },
        'storageGet': storageGet,
        'storedBest': storedBest,
        'storeBest': storeBest,
        'bestStoredElsewhere': function () {
            var was = bestElsewhere;
            bestElsewhere = false;
            return was;
        },
        'search': function () { return hasDom ? location.search : ''; },
        'refreshHz': refreshHz,
        'ended': ended,
        'restartRequested': restartRequested,
        'print': function (line) { print(line, false); },
        'testShot': function (flip, rgba) { page['shots'][flip] = new Uint8Array(rgba); },
        'testResult': function (json) {
            page['result'] = String(json);
            print('test result: ' + page['result'], false);
        },

        'firstPictureMs': null,
        'busyMs': 0, // time inside the game, added up by the C++ side
        'shots': {},
        'result': null,

        // For the tests and the benchmark.
        'lines': function () { return printed.slice(); },
        'inputLog': inputLog,
        'workletSource': WORKLET_SOURCE,
        // The best times the game holds, as it last heard them from the page's storage.
        'bestHex': function () { return gameBest; },
        'exitCode': function () { return exitCode; },
        'endedShown': function () { return endedShown; },
        'frameBytes': function () { return frame ? new Uint8Array(frame.data) : null; },
        'view': function () { return { aspect: view.aspect, scaling: view.scaling, width: place.w, height: place.h }; },
        'audioState': function () { return audio.failed ? 'failed' : audio.ctx ? audio.ctx.state + (audio.node ? '' : ' (loading)') : 'none'; },
        'stats': function () {
            var r = audio.report;
            return {
                presents: presents,
                firstPictureMs: firstPictureMs,
                animationFrames: ticks,
                busyMs: page['busyMs'],
                presentGapMs: showStat(presentGaps),
                refreshHz: refreshHz(),
                audioQueueMs: showStat(audio.queue),
                audioSamples: audio.sent,
                audioDroppedSamples: r ? r.dropped : 0,
                audioUnderruns: r ? r.underruns : 0,
                audioState: page['audioState'](),
                inputEvents: serial,
                keyEvents: counted[1],
                padEvents: counted[2] + counted[3],
            };
        },
        'resetStats': function () {
            presentGaps = newStat();
            audio.queue = newStat();
        },
    };

    Module['zkPage'] = page;
    Module['print'] = function (line) { print(line, false); };
    Module['printErr'] = function (line) { print(line, true); };
    Module['setStatus'] = function (text) {
        var loading = byId('zk-loading');
        if (loading && firstPictureMs === null && text) loading.textContent = text;
    };
    if (hasDom) {
        window.addEventListener('error', function (e) {
            print('Page error: ' + (e.message || e.error || 'unknown'), true);
        });
    }
    var previousAbort = Module['onAbort'];
    Module['onAbort'] = function (what) {
        print('The game stopped: ' + what, true);
        var loading = byId('zk-loading');
        if (loading && firstPictureMs === null) loading.textContent = 'The game could not start.';
        if (previousAbort) previousAbort(what);
    };
})();
