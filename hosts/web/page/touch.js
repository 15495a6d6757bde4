// The touch controls: a pad for the thumb that steers, FIRE and PAUSE. They are a
// gamepad of the standard layout to the game (the d-pad's buttons, A, Start), handed
// over on the page's one input path, so the [gamepad] bindings apply to them. Every
// finger is followed on its own, so one steers while another fires. They show on a
// touch screen (or always, or never, as the settings choose).

(function (parts) {
    'use strict';

    var byId = parts.byId;
    var hasDom = parts.hasDom;

    // The standard layout's numbers (the Gamepad API's order).
    var BUTTON_A = 0, BUTTON_START = 9;
    var DPAD = { up: 12, down: 13, left: 14, right: 15 };
    // Inside this part of the pad's radius the thumb steers nowhere.
    var DEAD = 0.28;
    // A diagonal counts once the smaller of the two pushes is this part of the larger
    // (tan 22.5°), so the pad has eight even sectors.
    var DIAGONAL = 0.4142;
    var MODE = 'touch';

    var root = byId('zk-touch');
    var pad = byId('zk-touch-pad');
    var knob = byId('zk-touch-knob');
    var shownBy = false; // a touch was seen, so this is a touch screen whatever it said
    var steering = null; // the finger on the pad
    var held = { up: false, down: false, left: false, right: false };

    function touchScreen() {
        if (!hasDom) return false;
        var coarse = typeof matchMedia === 'function' && matchMedia('(any-pointer: coarse)').matches;
        return shownBy || coarse || (navigator.maxTouchPoints || 0) > 0;
    }

    function mode() {
        var m = parts.storage.get(MODE);
        return m === 'on' || m === 'off' ? m : 'auto';
    }

    function shown() {
        var m = mode();
        return m === 'on' || (m === 'auto' && touchScreen());
    }

    function update() {
        if (!root) return;
        var show = shown();
        root.hidden = !show;
        document.body.classList.toggle('zk-touch', show);
        var hint = byId('zk-start');
        if (hint && show) hint.textContent = 'Tap FIRE to start';
        if (!show) letGo();
    }

    function setDirection(name, down) {
        if (held[name] === down) return;
        held[name] = down;
        parts.input.touchButton(DPAD[name], down);
        var arrow = pad && pad.querySelector('.arrow.' + name);
        if (arrow) arrow.classList.toggle('on', down);
    }

    // The pad pushed from its centre by (dx, dy), in parts of its radius.
    function steer(dx, dy) {
        var ax = Math.abs(dx);
        var ay = Math.abs(dy);
        var across = ax > DEAD && ax >= ay * DIAGONAL;
        var along = ay > DEAD && ay >= ax * DIAGONAL;
        setDirection('left', across && dx < 0);
        setDirection('right', across && dx > 0);
        setDirection('up', along && dy < 0);
        setDirection('down', along && dy > 0);
        if (knob) {
            var r = Math.min(1, Math.sqrt(dx * dx + dy * dy)) / Math.max(1e-6, Math.sqrt(dx * dx + dy * dy));
            knob.style.transform = 'translate(' + (dx * r * 80) + '%, ' + (dy * r * 80) + '%)';
        }
    }

    function padAt(e) {
        var box = pad.getBoundingClientRect();
        var radius = box.width / 2;
        steer((e.clientX - box.left - radius) / radius, (e.clientY - box.top - radius) / radius);
    }

    function padUp(e) {
        if (!steering || e.pointerId !== steering) return;
        steering = null;
        pad.classList.remove('on');
        steer(0, 0);
        if (knob) knob.style.transform = '';
    }

    // A button held while any finger is on it.
    function holdButton(element, button) {
        if (!element) return;
        var fingers = new Set();
        function change() {
            element.classList.toggle('on', fingers.size > 0);
            parts.input.touchButton(button, fingers.size > 0);
        }
        element.addEventListener('pointerdown', function (e) {
            e.preventDefault();
            if (element.setPointerCapture) element.setPointerCapture(e.pointerId);
            fingers.add(e.pointerId);
            change();
        });
        var up = function (e) {
            if (!fingers.delete(e.pointerId)) return;
            change();
        };
        element.addEventListener('pointerup', up);
        element.addEventListener('pointercancel', up);
        element.addEventListener('lostpointercapture', up);
        element.addEventListener('contextmenu', function (e) { e.preventDefault(); });
        buttonsHeld.push(function () {
            fingers.clear();
            element.classList.remove('on');
            parts.input.touchButton(button, false);
        });
    }

    var buttonsHeld = [];

    // Away from the page the fingers' lifts never come; input.letGo releases the game's
    // side, this the controls' own.
    function letGo() {
        steering = null;
        if (pad) pad.classList.remove('on');
        ['up', 'down', 'left', 'right'].forEach(function (name) { setDirection(name, false); });
        if (knob) knob.style.transform = '';
        buttonsHeld.forEach(function (release) { release(); });
    }

    function wire() {
        if (!root) return;
        if (pad) {
            pad.addEventListener('pointerdown', function (e) {
                e.preventDefault();
                if (steering !== null) return;
                steering = e.pointerId;
                if (pad.setPointerCapture) pad.setPointerCapture(e.pointerId);
                pad.classList.add('on');
                padAt(e);
            });
            pad.addEventListener('pointermove', function (e) {
                if (e.pointerId === steering) padAt(e);
            });
            pad.addEventListener('pointerup', padUp);
            pad.addEventListener('pointercancel', padUp);
            pad.addEventListener('lostpointercapture', padUp);
            pad.addEventListener('contextmenu', function (e) { e.preventDefault(); });
        }
        holdButton(byId('zk-touch-fire'), BUTTON_A);
        holdButton(byId('zk-touch-pause'), BUTTON_START);
        // A touch anywhere says this is a touch screen, whatever the browser reported.
        window.addEventListener('pointerdown', function (e) {
            if (e.pointerType === 'touch' && !shownBy) {
                shownBy = true;
                update();
            }
        }, true);
        update();
    }

    parts.touch = {
        wire: wire,
        letGo: letGo,
        mode: mode,
        setMode: function (m) {
            parts.storage.set(MODE, m);
            update();
        },
        shown: function () { return !!root && !root.hidden; },
    };
})(Module['zkParts']);
