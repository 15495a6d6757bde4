// What the page keeps: its storage, the best times every tab shares, and the files the
// player takes away.

(function (parts) {
    'use strict';

    var hasDom = parts.hasDom;
    var print = parts.terminal.print;

    // -----------------------------------------------------------------------------------
    // Storage. A browser that refuses it (private modes, blocked cookies, file:// in some
    // browsers) still gets a whole game; only the records go when the page does. A test
    // run (?test=1) keeps everything in memory: it never reads or writes the player's
    // records or settings, so a replay is the same in any browser and costs the player
    // nothing.

    var PREFIX = 'zandork/';
    var SETTINGS = 'settings.ini';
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

    // True once after another tab stored best times.
    function bestStoredElsewhere() {
        var was = bestElsewhere;
        bestElsewhere = false;
        return was;
    }

    // Another tab stored: its records join the game's at once, and its settings change
    // this tab's view too. Tabs do not share one lock, so a tab can store over another's
    // store that it had not yet seen; the tab whose records went missing hears of it here
    // and stores them again. Each store only lowers times, so the tabs settle on the
    // lowest of every mission.
    if (store) {
        window.addEventListener('storage', function (e) {
            if (e.storageArea !== store) return;
            if (e.key === null || e.key === PREFIX + BEST) {
                if (gameBest !== null) storeBest(gameBest);
                bestElsewhere = true;
            }
            if (e.key === null || e.key === PREFIX + SETTINGS) parts.settings.changed();
        });
    }

    // -----------------------------------------------------------------------------------
    // Files the player takes away, saved through the browser's downloads.

    function offerFile(name, text, type) {
        var url = URL.createObjectURL(new Blob([text], { type: type }));
        var link = document.createElement('a');
        link.href = url;
        link.download = name;
        link.hidden = true;
        document.body.appendChild(link);
        link.click();
        document.body.removeChild(link);
        // The download has taken the address by the time the page runs again.
        setTimeout(function () { URL.revokeObjectURL(url); }, 0);
    }

    // The keys of the game being played (or the last one) as a recording, the text the
    // window's ZANDORK_RECORD writes, saved as zandork.rec. zk_recording_text() hands it
    // over in memory from malloc that the page frees, as every text from the game comes.
    // False when there is none to give: no game has started, or this build keeps none.
    function saveRecording() {
        var exports = parts.gameExports;
        var give = exports.exported('zk_recording_text');
        if (!give || !parts.hasDom) return false;
        var text = exports.takeText(give());
        if (!text) return false;
        offerFile('zandork.rec', text, 'text/plain;charset=utf-8');
        return true;
    }

    parts.storage = {
        SETTINGS: SETTINGS,
        get: storageGet,
        set: storageSet,
        storedBest: storedBest,
        storeBest: storeBest,
        bestStoredElsewhere: bestStoredElsewhere,
        // The best times the game holds, as it last heard them from the page's storage.
        bestHex: function () { return gameBest; },
        // The ten times stored now, missions 1 to 10 (65535: none yet); null when none
        // are stored or what is stored cannot be read.
        bestTimes: function () {
            var now = storageGet(BEST);
            return now === null ? null : bestTimes(now);
        },
        saveRecording: saveRecording,
    };
})(Module['zkParts']);
