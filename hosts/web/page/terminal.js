// The terminal under the picture: what the program prints, and the page's own notes.

(function (parts) {
    'use strict';

    var terminal = parts.byId('zk-terminal');
    var printed = [];
    var MAX_LINES = 300;

    function print(line, isError) {
        var text = String(line);
        printed.push(text);
        if (printed.length > MAX_LINES) printed.shift();
        if (!terminal) {
            (isError ? console.warn : console.log)(text);
            return;
        }
        var row = document.createElement('div');
        row.textContent = text;
        if (isError) row.className = 'err';
        terminal.appendChild(row);
        while (terminal.childNodes.length > MAX_LINES) terminal.removeChild(terminal.firstChild);
        terminal.hidden = false;
        terminal.scrollTop = terminal.scrollHeight;
    }

    parts.terminal = {
        print: print,
        // The last lines printed, for the tests.
        lines: function () { return printed.slice(); },
    };
})(Module['zkParts']);
