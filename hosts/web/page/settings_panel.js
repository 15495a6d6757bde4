// The settings panel: it edits the settings text kept in the page's storage. The text
// applies to the next game; the view changes at once.

(function (parts) {
    'use strict';

    var byId = parts.byId;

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
    var storage = parts.storage;

    function isOpen() {
        return !!panel && !panel.hidden;
    }

    function open() {
        if (!panel) return;
        parts.input.letGo(); // the keys now type into the panel
        panelText.value = storage.get(storage.SETTINGS) || '';
        panelText.placeholder = EXAMPLE_SETTINGS;
        panelNote.textContent = 'Kept in this browser. An empty text means the defaults.';
        panel.hidden = false;
        panelText.focus();
    }

    function close() {
        if (!panel) return;
        panel.hidden = true;
        if (document.activeElement && document.activeElement.blur) document.activeElement.blur();
    }

    function save() {
        storage.set(storage.SETTINGS, panelText.value);
        parts.settings.changed();
        panelNote.textContent = 'Saved: applies to the next game (the view changes at once).';
    }

    function reset() {
        panelText.value = '';
        storage.set(storage.SETTINGS, '');
        parts.settings.changed();
        panelNote.textContent = 'Back to the defaults: applies to the next game.';
    }

    // The panel's own buttons and keys; `button` wires one button to its action.
    function wire(button) {
        button('zk-settings', function () { if (isOpen()) close(); else open(); });
        button('zk-settings-save', save);
        button('zk-settings-reset', reset);
        button('zk-settings-example', function () { panelText.value = EXAMPLE_SETTINGS; });
        button('zk-settings-close', close);
        if (panel) {
            panel.addEventListener('keydown', function (e) {
                if (e.key === 'Escape') {
                    e.preventDefault();
                    close();
                }
            });
        }
    }

    parts.settingsPanel = { isOpen: isOpen, wire: wire };
})(Module['zkParts']);
