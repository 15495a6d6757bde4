// The page's half of the web host, in scripts of one job each. They are built into
// zandork.js one after another (--pre-js, in the order cmake/web.cmake lists them), so
// they run before the program starts, with the page's elements already in place
// (index.html loads zandork.js last), and zandork-single.html carries them as it carries
// the game. Each script adds its part to Module.zkParts and may use the parts before it
// as it loads; it calls a part after it only from an event, an animation frame or the
// game, which all come once every script has loaded. main.js comes last and wires them;
// the C++ side reaches the page through Module.zkPage, which it makes.
//
// Names the C++ side, the tests and the benchmark use are written as quoted properties,
// so that a minifying pass can never rename one side of the contract and not the other.
//
// This script holds what every part uses: the page's elements, its clock, and the
// benchmark's figures.

(function (parts) {
    'use strict';

    var hasDom = typeof document !== 'undefined' && typeof window !== 'undefined';
    parts.hasDom = hasDom;
    parts.now = function () { return performance.now(); };
    parts.byId = function (id) { return hasDom ? document.getElementById(id) : null; };

    // Figures for the benchmark: smallest, mean and largest of a series.
    parts.newStat = function () { return { n: 0, sum: 0, min: Infinity, max: -Infinity }; };
    parts.addStat = function (s, v) {
        s.n += 1;
        s.sum += v;
        if (v < s.min) s.min = v;
        if (v > s.max) s.max = v;
    };
    parts.showStat = function (s) {
        return s.n ? { n: s.n, min: s.min, avg: s.sum / s.n, max: s.max } : { n: 0, min: null, avg: null, max: null };
    };
})(Module['zkParts'] = {});
