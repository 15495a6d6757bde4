// The settings: a form of the window's options that make sense in a page (scaling,
// aspect, adapter, pace, volume, every game key and gamepad binding), and under
// "advanced" the settings text itself, kept in the page's storage. The form reads the
// text and writes into it through the game's own parser and writer (zk_settings_form,
// zk_settings_with), one line for each change, so the player's comments and every other
// line stay as they were. The game stands still while the panel is open; what it reads
// at its start applies to the next game, the picture's view changes at once.

(function (parts) {
    'use strict';

    var byId = parts.byId;
    var storage = parts.storage;

    var EXAMPLE_SETTINGS = [
        '[game]',
        'fps = 35              # page flips per second; 0 runs as fast as it goes',
        'pace = exact          # exact (35 fps), or display: whole refreshes of the screen',
        'adapter = vga         # or ega, for the old card\'s look',
        'volume = 100          # the speaker\'s loudness in percent',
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
    var ACTIONS = ['up', 'down', 'left', 'right', 'fire', 'pause', 'quit'];

    var panel = byId('zk-settings-panel');
    var form = byId('zk-settings-form');
    var panelText = byId('zk-settings-text');
    var panelNote = byId('zk-settings-note');
    var warningList = byId('zk-settings-warnings');
    var listening = null; // the Press button waiting for a key, and its field

    function isOpen() {
        return !!panel && !panel.hidden;
    }

    function storedText() {
        return storage.get(storage.SETTINGS) || '';
    }

    // The choices in `text`, as the game reads them; null before the game can answer.
    function readChoices(text) {
        var answer = parts.gameExports.askWithText('zk_settings_form', [text]);
        if (answer === null) return null;
        try {
            return JSON.parse(answer);
        } catch (e) {
            return null;
        }
    }

    function say(text) {
        if (panelNote) panelNote.textContent = text;
    }

    function showWarnings(warnings) {
        if (!warningList) return;
        warningList.textContent = '';
        (warnings || []).forEach(function (w) {
            var item = document.createElement('li');
            item.textContent = w;
            warningList.appendChild(item);
        });
        warningList.hidden = !warnings || !warnings.length;
    }

    // The fields of the form that write a line: each names its section and setting.
    function lineFields() {
        return form ? Array.prototype.slice.call(form.querySelectorAll('[data-name]')) : [];
    }

    function showRangeValue(field) {
        var shown = byId(field.id + '-shown');
        if (shown) shown.textContent = field.value + ' %';
    }

    // The form and the text show what is stored now.
    function fill() {
        var text = storedText();
        if (panelText && document.activeElement !== panelText) panelText.value = text;
        var read = readChoices(text);
        if (!read) {
            say('The settings can be changed once the game has loaded.');
            return;
        }
        lineFields().forEach(function (field) {
            var section = field.getAttribute('data-section');
            var name = field.getAttribute('data-name');
            var value = section === 'keys' ? read.keys[name]
                : section === 'gamepad' && name !== 'threshold' ? read.gamepad[name] : read[name];
            if (value === undefined) return;
            field.value = value;
            if (field.type === 'range') showRangeValue(field);
        });
        var touch = byId('zk-set-touch');
        if (touch) touch.value = parts.touch.mode();
        showWarnings(read.warnings);
    }

    // One line of the stored text set to what a field holds.
    function store(field) {
        var line = [field.getAttribute('data-section'), field.getAttribute('data-name'),
            String(field.value).trim() || 'none'].join('\t');
        var text = parts.gameExports.askWithText('zk_settings_with', [storedText(), line + '\n']);
        if (text === null) {
            say('The settings can be changed once the game has loaded.');
            return;
        }
        storage.set(storage.SETTINGS, text);
        parts.settings.changed();
        fill();
        say('Saved: applies to the next game (the view changes at once).');
    }

    // A row of the keys or the gamepad: the action's name, its list, and for keys a
    // button that takes the next key pressed.
    function bindingRows(holder, section) {
        if (!holder) return;
        ACTIONS.forEach(function (action) {
            var id = 'zk-set-' + section + '-' + action;
            var label = document.createElement('label');
            label.htmlFor = id;
            label.textContent = action.charAt(0).toUpperCase() + action.slice(1);
            var row = document.createElement('span');
            row.className = 'binding';
            var field = document.createElement('input');
            field.type = 'text';
            field.id = id;
            field.spellcheck = false;
            field.setAttribute('data-section', section);
            field.setAttribute('data-name', action);
            row.appendChild(field);
            if (section === 'keys') {
                var press = document.createElement('button');
                press.type = 'button';
                press.textContent = 'Press';
                press.title = 'Press, then the key for ' + action;
                press.addEventListener('click', function () { listen(press, field); });
                row.appendChild(press);
            }
            holder.appendChild(label);
            holder.appendChild(row);
        });
    }

    function stopListening() {
        if (!listening) return;
        listening.button.classList.remove('listening');
        listening.button.textContent = 'Press';
        listening = null;
    }

    function listen(button, field) {
        stopListening();
        listening = { button: button, field: field };
        button.classList.add('listening');
        button.textContent = 'a key…';
        say('Press the key for ' + field.getAttribute('data-name') + ' (a click elsewhere cancels).');
    }

    // While a Press button waits, the next key is the binding, Esc included.
    function keyWhileListening(e) {
        if (!listening) return false;
        e.preventDefault();
        e.stopPropagation();
        var name = parts.gameExports.askWithText('zk_key_name', [String(e.code || '')]);
        var field = listening.field;
        stopListening();
        if (!name) {
            say('That key has no name in the settings; type the names instead.');
            return true;
        }
        field.value = name;
        store(field);
        return true;
    }

    function open() {
        if (!panel || isOpen()) return;
        parts.help.close();
        parts.input.letGo(); // the keys now belong to the panel
        if (panelText) panelText.placeholder = EXAMPLE_SETTINGS;
        say('Kept in this browser.');
        fill();
        panel.hidden = false;
        var first = byId('zk-set-scaling');
        if (first) first.focus();
    }

    function close() {
        if (!panel) return;
        stopListening();
        panel.hidden = true;
        if (document.activeElement && document.activeElement.blur) document.activeElement.blur();
    }

    // The advanced text, stored as it is typed.
    function saveText() {
        storage.set(storage.SETTINGS, panelText.value);
        parts.settings.changed();
        fill();
        say('Saved: applies to the next game (the view changes at once).');
    }

    function reset() {
        panelText.value = '';
        storage.set(storage.SETTINGS, '');
        parts.settings.changed();
        fill();
        say('Back to the defaults: applies to the next game.');
    }

    // Every choice of the form back to the game's own, each as a line of the text.
    function defaults() {
        var read = readChoices('');
        if (!read) return;
        var lines = lineFields().map(function (field) {
            var section = field.getAttribute('data-section');
            var name = field.getAttribute('data-name');
            var value = section === 'keys' ? read.keys[name]
                : section === 'gamepad' && name !== 'threshold' ? read.gamepad[name] : read[name];
            return [section, name, value].join('\t');
        });
        var text = parts.gameExports.askWithText('zk_settings_with', [storedText(), lines.join('\n') + '\n']);
        if (text === null) return;
        storage.set(storage.SETTINGS, text);
        parts.settings.changed();
        parts.touch.setMode('auto');
        fill();
        say('Every choice back to the game\'s own: applies to the next game.');
    }

    // The panel's own buttons and keys; `button` wires one button to its action.
    function wire(button) {
        bindingRows(byId('zk-set-keys'), 'keys');
        bindingRows(byId('zk-set-pads'), 'gamepad');
        button('zk-settings', function () { if (isOpen()) close(); else open(); });
        button('zk-settings-save', saveText);
        button('zk-settings-reset', reset);
        button('zk-settings-example', function () { panelText.value = EXAMPLE_SETTINGS; });
        button('zk-settings-close', close);
        button('zk-settings-defaults', defaults);
        if (form) {
            form.addEventListener('change', function (e) {
                var field = e.target;
                if (field.id === 'zk-set-touch') {
                    parts.touch.setMode(field.value);
                    say('Touch controls: ' + field.options[field.selectedIndex].text + '.');
                } else if (field.hasAttribute && field.hasAttribute('data-name')) {
                    store(field);
                }
            });
            form.addEventListener('input', function (e) {
                if (e.target.type === 'range') showRangeValue(e.target);
            });
            // Enter in a field stores the whole form as it stands.
            form.addEventListener('submit', function (e) {
                e.preventDefault();
                lineFields().forEach(function (field) {
                    if (field === document.activeElement) store(field);
                });
            });
        }
        if (panel) {
            panel.addEventListener('keydown', function (e) {
                if (keyWhileListening(e)) return;
                if (e.key === 'Escape') {
                    // The game must not take this Esc for its own once the page lets go.
                    e.preventDefault();
                    e.stopPropagation();
                    close();
                }
            }, true);
            panel.addEventListener('pointerdown', function (e) {
                if (listening && e.target !== listening.button) stopListening();
            });
        }
    }

    parts.settingsPanel = {
        isOpen: isOpen,
        open: open,
        close: close,
        toggle: function () { if (isOpen()) close(); else open(); },
        wire: wire,
    };
})(Module['zkParts']);
