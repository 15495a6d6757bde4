// The player's hands: keys by their place on the keyboard, and the first standard
// gamepad, and the touch controls as the buttons of a gamepad, as [kind, a, b, time]
// events for the C++ side to take. A key is the game's unless a page of the page's own
// (help, settings) has the keys, the page keeps it for itself (Alt+Enter for fullscreen,
// F1 for the help, F2 for the settings), or the game has ended: then any key asks for
// another.

(function (parts) {
    'use strict';

    var hasDom = parts.hasDom;
    var now = parts.now;
    var print = parts.terminal.print;

    var events = [];
    var heldKeys = new Map(); // KeyboardEvent.code -> usage, for the keys the game saw go down
    var swallowed = new Set(); // keys whose press the page kept for itself; their release too
    var usageOf = new Map();
    var BROWSER_KEYS = new Set(['F5', 'F11', 'F12']);
    var keysNoted = false;

    // The game's own table turns a code into a key (zk_dom_key). Codes are short ASCII
    // names, written into a buffer kept for them.
    var codeBuffer = 0;
    var CODE_BUFFER_SIZE = 64;

    function keyUsage(code) {
        if (!code) return 0;
        if (usageOf.has(code)) return usageOf.get(code);
        if (!Module['calledRun']) return 0;
        var exports = parts.gameExports;
        var lookup = exports.exported('zk_dom_key');
        var malloc = exports.exported('malloc');
        if (!lookup || !malloc) {
            if (!keysNoted) print('The keyboard cannot be read: this build exports no zk_dom_key or malloc.', true);
            keysNoted = true;
            return 0;
        }
        if (code.length >= CODE_BUFFER_SIZE || !/^[\x20-\x7e]+$/.test(code)) return 0;
        var usage = 0;
        try {
            if (!codeBuffer) codeBuffer = malloc(CODE_BUFFER_SIZE);
            exports.writeAscii(codeBuffer, CODE_BUFFER_SIZE, code);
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

    // The page's own keys, as the window's help and options keys.
    var PAGE_KEYS = { F1: function () { parts.help.toggle(); }, F2: function () { parts.settingsPanel.toggle(); } };

    function onKey(e, down) {
        if (down && PAGE_KEYS[e.code] && !e.altKey && !e.ctrlKey && !e.metaKey && !typingIn(e.target)) {
            e.preventDefault();
            if (!e.repeat) PAGE_KEYS[e.code]();
            return;
        }
        if (parts.pageHoldsGame() || typingIn(e.target)) return;
        if (down) parts.audio.start();
        parts.overlay.hideStartHint();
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
                parts.overlay.toggleFullscreen();
            }
            return;
        }
        if (down && parts.overlay.endedShown()) {
            if (BROWSER_KEYS.has(e.code) || e.ctrlKey || e.metaKey) return;
            e.preventDefault();
            if (e.repeat) return;
            swallowed.add(e.code);
            parts.overlay.askRestart();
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
        if (pressed && parts.overlay.endedShown()) parts.overlay.askRestart();
        var axes = Math.min(found.axes.length, 4);
        for (var a = 0; a < axes; ++a) {
            var v = Math.max(-1, Math.min(1, found.axes[a] || 0));
            if (Math.abs(v - (pad.axes[a] || 0)) > 0.01) {
                pad.axes[a] = v;
                push(3, a, v, t);
            }
        }
    }

    // The touch controls: buttons of the standard layout, held apart from a real pad's.
    var touchHeld = new Set();

    function touchButton(button, down) {
        if (down === touchHeld.has(button)) return;
        if (down) touchHeld.add(button);
        else touchHeld.delete(button);
        push(2, button, down ? 1 : 0, now());
        if (down && parts.overlay.endedShown()) parts.overlay.askRestart();
    }

    function releaseTouch(time) {
        touchHeld.forEach(function (b) { push(2, b, 0, time); });
        touchHeld.clear();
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
        releaseTouch(t);
        parts.touch.letGo();
        pad.index = -1;
    }

    parts.input = {
        onKey: onKey,
        pollPads: pollPads,
        touchButton: touchButton,
        takeInput: takeInput,
        letGo: letGo,
        // What waits for the game is dropped: the game has ended, or another begins.
        clear: function () { events.length = 0; },
        // For the tests and the benchmark.
        inputLog: inputLog,
        figures: function () {
            return { inputEvents: serial, keyEvents: counted[1], padEvents: counted[2] + counted[3] };
        },
    };
})(Module['zkParts']);
