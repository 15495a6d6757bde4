// The game's sound. The speaker's samples go to an AudioWorklet that plays them in
// order. Its source is carried here and loaded from a data: address, because a blob:
// address is refused on a page opened from a file. Browsers start sound only after a
// gesture: the first key or click starts it.

(function (parts) {
    'use strict';

    var RATE = 44100; // the speaker model's samples per second

    // The queue of sound waiting in the worklet. Deeper than HIGH when new sound comes
    // means the player hears it late, so the oldest is dropped down to TARGET; after
    // running dry it waits for LOW before playing again, so one late batch does not turn
    // into a crackle of tiny gaps.
    var LOW_MS = 25;
    var TARGET_MS = 35;
    var HIGH_MS = 50;

    var byId = parts.byId;
    var print = parts.terminal.print;
    var storageGet = parts.storage.get;
    var storageSet = parts.storage.set;
    var newStat = parts.newStat;
    var addStat = parts.addStat;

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

    function audioState() {
        return audio.failed ? 'failed' : audio.ctx ? audio.ctx.state + (audio.node ? '' : ' (loading)') : 'none';
    }

    parts.audio = {
        WORKLET_SOURCE: WORKLET_SOURCE,
        start: startAudio,
        play: playAudio,
        queuedMs: audioQueuedMs,
        toggleMute: toggleMute,
        showButton: soundButton,
        state: audioState,
        // For the benchmark.
        figures: function () {
            var r = audio.report;
            return {
                audioQueueMs: parts.showStat(audio.queue),
                audioSamples: audio.sent,
                audioDroppedSamples: r ? r.dropped : 0,
                audioUnderruns: r ? r.underruns : 0,
                audioState: audioState(),
            };
        },
        resetFigures: function () { audio.queue = newStat(); },
    };
})(Module['zkParts']);
