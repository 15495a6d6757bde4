// The page's help: how to play, the keys as they are bound now, the panel, the best
// times, this game's recording, the credits and the licence. The game stands still
// while it is open, as the window's help holds it.

(function (parts) {
    'use strict';

    var byId = parts.byId;
    var panel = byId('zk-help-panel');

    function isOpen() {
        return !!panel && !panel.hidden;
    }

    // The keys bound now, as the game reads the stored settings.
    function showKeys() {
        var table = byId('zk-help-keys');
        if (!table) return;
        var answer = parts.gameExports.askWithText('zk_settings_form', [parts.storage.get(parts.storage.SETTINGS) || '']);
        var read = null;
        try {
            read = answer === null ? null : JSON.parse(answer);
        } catch (e) {
            read = null;
        }
        Array.prototype.forEach.call(table.querySelectorAll('td[data-action]'), function (cell) {
            cell.textContent = '';
            cell.getAttribute('data-action').split(' ').forEach(function (action, i) {
                var keys = read ? read.keys[action] : '';
                if (i) cell.appendChild(document.createTextNode(' · '));
                var names = !keys || keys === 'none' ? ['none'] : keys.split(' ');
                names.forEach(function (name, j) {
                    if (j) cell.appendChild(document.createTextNode(' '));
                    var k = document.createElement('kbd');
                    k.textContent = name;
                    cell.appendChild(k);
                });
            });
        });
    }

    // Each mission's best time, as the results show it; a dash for none yet.
    function showBest() {
        var table = byId('zk-help-best');
        if (!table) return;
        var times = parts.storage.bestTimes();
        table.textContent = '';
        for (var first = 0; first < 10; first += 5) {
            var row = document.createElement('tr');
            for (var m = first; m < first + 5; ++m) {
                var cell = document.createElement('td');
                var t = times ? times[m] : 0xffff;
                cell.textContent = (m + 1) + ': ' + (t === 0xffff ? '—' : t);
                row.appendChild(cell);
            }
            table.appendChild(row);
        }
    }

    function open() {
        if (!panel || isOpen()) return;
        parts.settingsPanel.close();
        parts.input.letGo();
        showKeys();
        showBest();
        panel.hidden = false;
        var back = byId('zk-help-close');
        if (back) back.focus();
    }

    function close() {
        if (!panel || panel.hidden) return;
        panel.hidden = true;
        if (document.activeElement && document.activeElement.blur) document.activeElement.blur();
    }

    function wire(button) {
        button('zk-help', function () { if (isOpen()) close(); else open(); });
        button('zk-help-close', close);
        if (panel) {
            panel.addEventListener('keydown', function (e) {
                if (e.key === 'Escape') {
                    // The game must not take this Esc for its own once the page lets go.
                    e.preventDefault();
                    e.stopPropagation();
                    close();
                }
            });
        }
    }

    parts.help = {
        isOpen: isOpen,
        open: open,
        close: close,
        toggle: function () { if (isOpen()) close(); else open(); },
        wire: wire,
    };
})(Module['zkParts']);
