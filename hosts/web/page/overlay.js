// What the page shows over the picture: "Loading..." until the first picture, "click or
// press a key" until sound may start, the end screen with "play again" when a game has
// ended; and the stage in fullscreen.

(function (parts) {
    'use strict';

    var byId = parts.byId;
    var print = parts.terminal.print;

    var endedShown = false;
    var restart = false;
    var exitCode = null;

    // What the loading note says while there is no picture yet.
    function loadingSays(text) {
        var loading = byId('zk-loading');
        if (loading && parts.picture.firstPictureMs() === null && text) loading.textContent = text;
    }

    function hideLoading() {
        var loading = byId('zk-loading');
        if (loading) loading.hidden = true;
    }

    function hideStartHint() {
        var hint = byId('zk-start');
        if (hint) hint.hidden = true;
    }

    function ended(code) {
        exitCode = code | 0;
        endedShown = true;
        parts.input.clear();
        // A run that ended before its first picture (or before any key) leaves no
        // "Running..." or "press a key to start" over the end.
        hideLoading();
        hideStartHint();
        var box = byId('zk-again');
        if (box) {
            var title = byId('zk-again-title');
            if (title) title.textContent = exitCode ? 'The game stopped' : 'Thanks for playing';
            var note = byId('zk-again-code');
            if (note) {
                note.textContent = exitCode ? 'The game ended with exit code ' + exitCode + '.' : '';
                note.hidden = !exitCode;
            }
            var how = byId('zk-again-how');
            if (how) {
                how.textContent = parts.touch.shown() ? 'or tap FIRE, or press any key'
                    : 'or press any key, or a button of the gamepad';
            }
            var best = byId('zk-again-best');
            if (best) best.textContent = bestLine();
            box.hidden = false;
        }
    }

    // The missions with a best time, as the results show them.
    function bestLine() {
        var times = parts.storage.bestTimes();
        var kept = [];
        for (var m = 0; times && m < times.length; ++m) {
            if (times[m] !== 0xffff) kept.push('mission ' + (m + 1) + ': ' + times[m]);
        }
        return kept.length ? 'Best times: ' + kept.join(' · ') : 'No best time yet: win a mission to set one.';
    }

    function askRestart() {
        if (!endedShown) return;
        endedShown = false;
        restart = true;
        parts.input.clear();
        var box = byId('zk-again');
        if (box) box.hidden = true;
    }

    function restartRequested() {
        if (!restart) return false;
        restart = false;
        return true;
    }

    function toggleFullscreen() {
        var stage = byId('zk-stage');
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

    parts.overlay = {
        loadingSays: loadingSays,
        pictureShown: hideLoading,
        hideStartHint: hideStartHint,
        ended: ended,
        endedShown: function () { return endedShown; },
        exitCode: function () { return exitCode; },
        askRestart: askRestart,
        restartRequested: restartRequested,
        toggleFullscreen: toggleFullscreen,
    };
})(Module['zkParts']);
