// The settings the page draws the picture by: the aspect and the scaling. The game's own
// parser reads them (zk_page_view, hosts/web/page_settings.cpp) from the stored settings
// text with the address over it, as the game does when it starts, so a line the game
// warns about and leaves out is left out here too. The game prints those warnings as it
// starts; the page says nothing of its own about them. Until the game can be asked,
// the picture is drawn by the defaults.

(function (parts) {
    'use strict';

    var ASPECTS = ['4:3', 'square'];
    var SCALINGS = ['sharp', 'whole', 'stretch'];
    var view = { aspect: '4:3', scaling: 'sharp' };
    var noted = false;

    // Asks the game again; false when it cannot answer yet.
    function reread() {
        var exports = parts.gameExports;
        var ask = exports.exported('zk_page_view');
        if (!ask) {
            if (Module['calledRun'] && !noted) {
                noted = true;
                parts.terminal.print('The page cannot read its settings: this build exports no zk_page_view.', true);
            }
            return false;
        }
        var read;
        try {
            read = JSON.parse(exports.takeText(ask()));
        } catch (e) {
            return false;
        }
        if (!read) return false;
        if (ASPECTS.indexOf(read.aspect) >= 0) view.aspect = read.aspect;
        if (SCALINGS.indexOf(read.scaling) >= 0) view.scaling = read.scaling;
        return true;
    }

    parts.settings = {
        // { aspect: '4:3' | 'square', scaling: 'sharp' | 'whole' | 'stretch' }
        view: function () { return view; },
        // The settings text or the address changed: the picture follows at once.
        changed: function () {
            reread();
            parts.picture.layout();
        },
    };
})(Module['zkParts']);
