// The page's wiring: the page's events to the parts that take them, the animation
// frames, and Module.zkPage, what the C++ side calls (hosts/web/web_bridge.cpp) and what
// the tests and the benchmark read.

(function (parts) {
    'use strict';

    var hasDom = parts.hasDom;
    var byId = parts.byId;
    var print = parts.terminal.print;
    var storage = parts.storage;
    var picture = parts.picture;
    var audio = parts.audio;
    var input = parts.input;
    var overlay = parts.overlay;

    // The page holds the game while a page of its own is open over it: the C++ side
    // reads this (PagePort::away) and stands the game still, as for a hidden tab.
    parts.pageHoldsGame = function () {
        return parts.help.isOpen() || parts.settingsPanel.isOpen();
    };

    function button(id, action) {
        var b = byId(id);
        if (!b) return;
        b.addEventListener('click', function (e) {
            action(e);
            // A focused button would take the next Space (fire) as a click.
            b.blur();
        });
    }

    // The display's rate, the gamepad, the picture held back.
    function animationFrame(t) {
        picture.frameBegins(t);
        input.pollPads();
        picture.drawHeld();
        window.requestAnimationFrame(animationFrame);
    }

    if (hasDom) {
        var stage = byId('zk-stage');
        window.addEventListener('keydown', function (e) { input.onKey(e, true); });
        window.addEventListener('keyup', function (e) { input.onKey(e, false); });
        window.addEventListener('pointerdown', function (e) {
            audio.start();
            overlay.hideStartHint();
            // A click on the end screen plays again, unless it is on one of its buttons.
            var onButton = e.target && e.target.closest && e.target.closest('button, a, summary, pre');
            if (overlay.endedShown() && !parts.pageHoldsGame() && stage && stage.contains(e.target) && !onButton) {
                overlay.askRestart();
            }
        });
        window.addEventListener('blur', input.letGo);
        document.addEventListener('visibilitychange', function () {
            if (document.hidden) input.letGo();
        });
        document.addEventListener('fullscreenchange', picture.layout);
        document.addEventListener('webkitfullscreenchange', picture.layout);
        window.addEventListener('resize', picture.layout);
        if (typeof ResizeObserver === 'function' && stage) new ResizeObserver(picture.layout).observe(stage);

        button('zk-fullscreen', overlay.toggleFullscreen);
        button('zk-sound', audio.toggleMute);
        var saveRecording = function () {
            if (!storage.saveRecording()) print('There is no recording to save yet.', true);
        };
        button('zk-recording', saveRecording);
        button('zk-again-play', overlay.askRestart);
        Array.prototype.forEach.call(document.querySelectorAll('.zk-download-rec'), function (b) {
            b.addEventListener('click', function () { saveRecording(); b.blur(); });
        });
        Array.prototype.forEach.call(document.querySelectorAll('.zk-open-help'), function (b) {
            b.addEventListener('click', function () { parts.help.open(); });
        });
        parts.settingsPanel.wire(button);
        parts.help.wire(button);
        parts.touch.wire();
        picture.layout();
        audio.showButton();
        window.requestAnimationFrame(animationFrame);
    }

    var page = {
        'present': picture.present,
        'audio': audio.play,
        'audioQueuedMs': audio.queuedMs,
        'takeInput': input.takeInput,
        'hidden': function () { return hasDom ? !!document.hidden : false; },
        'holds': function () { return parts.pageHoldsGame(); },
        'storageGet': storage.get,
        'storedBest': storage.storedBest,
        'storeBest': storage.storeBest,
        'bestStoredElsewhere': storage.bestStoredElsewhere,
        'search': function () { return hasDom ? location.search : ''; },
        'refreshHz': picture.refreshHz,
        'ended': overlay.ended,
        'restartRequested': overlay.restartRequested,
        'print': function (line) { print(line, false); },
        'testShot': function (flip, rgba) { page['shots'][flip] = new Uint8Array(rgba); },
        'testResult': function (json) {
            page['result'] = String(json);
            print('test result: ' + page['result'], false);
        },

        'busyMs': 0, // time inside the game, added up by the C++ side
        'shots': {},
        'result': null,

        // For the tests and the benchmark.
        'lines': parts.terminal.lines,
        'inputLog': input.inputLog,
        'workletSource': audio.WORKLET_SOURCE,
        'bestHex': storage.bestHex,
        'exitCode': overlay.exitCode,
        'endedShown': overlay.endedShown,
        'touchShown': function () { return parts.touch.shown(); },
        'frameBytes': picture.frameBytes,
        'view': function () {
            var view = parts.settings.view();
            var place = picture.place();
            return { aspect: view.aspect, scaling: view.scaling, width: place.w, height: place.h };
        },
        'audioState': audio.state,
        'stats': function () {
            var shown = picture.figures();
            var heard = audio.figures();
            var taken = input.figures();
            return {
                presents: shown.presents,
                firstPictureMs: shown.firstPictureMs,
                animationFrames: shown.animationFrames,
                busyMs: page['busyMs'],
                presentGapMs: shown.presentGapMs,
                refreshHz: picture.refreshHz(),
                audioQueueMs: heard.audioQueueMs,
                audioSamples: heard.audioSamples,
                audioDroppedSamples: heard.audioDroppedSamples,
                audioUnderruns: heard.audioUnderruns,
                audioState: heard.audioState,
                inputEvents: taken.inputEvents,
                keyEvents: taken.keyEvents,
                padEvents: taken.padEvents,
            };
        },
        'resetStats': function () {
            picture.resetFigures();
            audio.resetFigures();
        },
    };
    // When the first picture came, on the page's clock; null before.
    Object.defineProperty(page, 'firstPictureMs', { enumerable: true, get: picture.firstPictureMs });

    Module['zkPage'] = page;
    Module['print'] = function (line) { print(line, false); };
    Module['printErr'] = function (line) { print(line, true); };
    Module['setStatus'] = overlay.loadingSays;
    // The game can be asked about the settings now, before its first picture.
    var previousInitialized = Module['onRuntimeInitialized'];
    Module['onRuntimeInitialized'] = function () {
        parts.settings.changed();
        if (previousInitialized) previousInitialized();
    };
    if (hasDom) {
        window.addEventListener('error', function (e) {
            print('Page error: ' + (e.message || e.error || 'unknown'), true);
        });
    }
    var previousAbort = Module['onAbort'];
    Module['onAbort'] = function (what) {
        print('The game stopped: ' + what, true);
        overlay.loadingSays('The game could not start.');
        if (previousAbort) previousAbort(what);
    };
})(Module['zkParts']);
