// The settings the page draws the picture by: the aspect and the scaling, from the two
// lines of the stored settings text that concern it; the address wins over the text, as
// the environment wins over the file on the desktop.

(function (parts) {
    'use strict';

    var view = { aspect: '4:3', scaling: 'sharp' };

    function settingsValue(text, section, key) {
        var current = '';
        var found = null;
        String(text || '').split(/\r?\n/).forEach(function (raw) {
            var line = raw.replace(/#.*/, '').trim();
            if (!line) return;
            var head = /^\[([^\]]*)\]$/.exec(line);
            if (head) {
                current = head[1].trim().toLowerCase();
                return;
            }
            var eq = line.indexOf('=');
            if (eq < 0 || current !== section) return;
            if (line.slice(0, eq).trim().toLowerCase() === key) found = line.slice(eq + 1).trim().toLowerCase();
        });
        return found;
    }

    function queryValue(name) {
        if (!parts.hasDom) return null;
        try {
            var v = new URLSearchParams(location.search).get(name);
            return v === null ? null : v.toLowerCase();
        } catch (e) {
            return null;
        }
    }

    function reread() {
        var text = parts.storage.get(parts.storage.SETTINGS);
        var aspect = queryValue('aspect') || settingsValue(text, 'window', 'aspect');
        var scaling = queryValue('scaling') || settingsValue(text, 'window', 'scaling');
        view.aspect = aspect === 'square' ? 'square' : '4:3';
        view.scaling = scaling === 'whole' || scaling === 'stretch' ? scaling : 'sharp';
    }

    parts.settings = {
        // { aspect: '4:3' | 'square', scaling: 'sharp' | 'whole' | 'stretch' }
        view: function () { return view; },
        // The settings text changed: the picture follows at once.
        changed: function () {
            reread();
            parts.picture.layout();
        },
    };
})(Module['zkParts']);
