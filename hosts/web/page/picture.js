// The picture and the display it is on. A frame is copied the moment it comes (its bytes
// live in the wasm memory and change under us) and drawn at once, unless a frame was
// already drawn since the last animation frame: then the newest is drawn at the next
// one, so an unpaced game does not spend its time drawing pictures nobody sees.

(function (parts) {
    'use strict';

    var WIDTH = 320;
    var HEIGHT = 200;

    var now = parts.now;
    var stage = parts.byId('zk-stage');
    var canvas = parts.byId('zk-canvas');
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
    function pictureSize(view, width, height) {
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
        var dpr = window.devicePixelRatio || 1;
        var width = Math.max(1, Math.floor(stage.clientWidth * dpr));
        var height = Math.max(1, Math.floor(stage.clientHeight * dpr));
        var size = pictureSize(parts.settings.view(), width, height);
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
    var presentGaps = parts.newStat();

    function present(rgba) {
        var t = now();
        if (frame) frame.data.set(rgba.length === frame.data.length ? rgba : rgba.subarray(0, frame.data.length));
        if (firstPictureMs === null) {
            firstPictureMs = t;
            parts.overlay.pictureShown();
        } else {
            parts.addStat(presentGaps, t - lastPresentMs);
        }
        lastPresentMs = t;
        ++presents;
        if (drawnThisTick) dirty = true;
        else draw();
    }

    // -----------------------------------------------------------------------------------
    // The animation frames: the display's rate, and the picture held back for them.

    var gaps = [];
    var lastTick = null;
    var ticks = 0;

    // An animation frame begins at `t`.
    function frameBegins(t) {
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
    }

    // The newest picture, when one waited for this animation frame.
    function drawHeld() {
        if (dirty) draw();
        drawnThisTick = false;
    }

    function refreshHz() {
        if (gaps.length < 20) return 0;
        var sorted = gaps.slice().sort(function (a, b) { return a - b; });
        var mid = sorted.length >> 1;
        var median = sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
        return median > 0 ? 1000 / median : 0;
    }

    parts.picture = {
        layout: layout,
        present: present,
        frameBegins: frameBegins,
        drawHeld: drawHeld,
        refreshHz: refreshHz,
        firstPictureMs: function () { return firstPictureMs; },
        // For the tests and the benchmark.
        frameBytes: function () { return frame ? new Uint8Array(frame.data) : null; },
        place: function () { return place; },
        figures: function () {
            return {
                presents: presents,
                firstPictureMs: firstPictureMs,
                animationFrames: ticks,
                presentGapMs: parts.showStat(presentGaps),
            };
        },
        resetFigures: function () { presentGaps = parts.newStat(); },
    };
})(Module['zkParts']);
