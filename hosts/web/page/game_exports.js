// Calls into the game's exports. Keys and storage events come while the game sleeps
// between frames, and ccall then hands back a promise instead of the result (it takes
// any call during a sleep for an asynchronous one), so an export is called directly and
// text goes in and out through the wasm memory by hand.

(function (parts) {
    'use strict';

    function wasmBytes() {
        if (Module['HEAPU8']) return Module['HEAPU8'];
        // Newer emscripten keeps the view to itself, in this same script.
        return typeof HEAPU8 !== 'undefined' ? HEAPU8 : null;
    }

    // The export `name` (without its leading underscore) once the game can take calls;
    // null before that, or when this build has none of that name.
    function exported(name) {
        if (!Module['calledRun'] || !wasmBytes()) return null;
        var f = Module['_' + name];
        return typeof f === 'function' ? f : null;
    }

    // Writes `text` (printable ASCII) and its terminating NUL at `at`; false when it is
    // not such text or does not fit in `size` bytes.
    function writeAscii(at, size, text) {
        if (text.length >= size || !/^[\x20-\x7e]*$/.test(text)) return false;
        var heap = wasmBytes(); // anew each time: a grown memory has a new view
        for (var i = 0; i < text.length; ++i) heap[at + i] = text.charCodeAt(i);
        heap[at + text.length] = 0;
        return true;
    }

    // The UTF-8 text the game allocated with malloc at `at`, which is freed here; null
    // for a null pointer.
    function takeText(at) {
        if (!at) return null;
        var heap = wasmBytes();
        var end = heap.indexOf(0, at);
        var text = new TextDecoder('utf-8').decode(heap.subarray(at, end < 0 ? heap.length : end));
        var free = Module['_free'];
        if (typeof free === 'function') free(at);
        return text;
    }

    // `text` as UTF-8 with its terminating NUL in memory from malloc; the caller frees it
    // (Module._free). 0 when the game cannot take it yet.
    function giveText(text) {
        var malloc = exported('malloc');
        if (!malloc) return 0;
        var bytes = new TextEncoder().encode(String(text));
        var at = malloc(bytes.length + 1);
        if (!at) return 0;
        var heap = wasmBytes();
        heap.set(bytes, at);
        heap[at + bytes.length] = 0;
        return at;
    }

    // The export `name` called with these texts, its text answer taken; null when the
    // game cannot answer yet.
    function askWithText(name, texts) {
        var f = exported(name);
        var free = exported('free');
        if (!f || !free) return null;
        var given = texts.map(giveText);
        try {
            if (given.some(function (at) { return !at; })) return null;
            return takeText(f.apply(null, given));
        } finally {
            given.forEach(function (at) { if (at) free(at); });
        }
    }

    parts.gameExports = {
        exported: exported,
        writeAscii: writeAscii,
        takeText: takeText,
        askWithText: askWithText,
    };
})(Module['zkParts']);
