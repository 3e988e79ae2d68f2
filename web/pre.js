// Runs inside the game's script before the game starts (linked with --pre-js).

// Arguments from the page's address, one per "arg": index.html?arg=--level&arg=3
Module['arguments'] = (function () {
  var args = [];
  try {
    new URLSearchParams(window.location.search).getAll('arg').forEach(function (a) { args.push(a); });
  } catch (e) {}
  return args;
})();

Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  // The save folder is kept in the browser's IndexedDB: read what the last visit wrote before
  // the game starts. The game writes it back after each save (FS.syncfs(false)).
  // Without IndexedDB (private browsing in some browsers) the folder stays in memory: the game
  // plays, tells the player once that progress is not kept, and writes nothing back.
  FS.mkdir('/save');
  FS.mkdir('/state');
  var hasIdb = false;
  try { hasIdb = typeof indexedDB !== 'undefined' && indexedDB !== null; } catch (e) {}
  if (!hasIdb) {
    console.warn('[Browser] this browser gives the page no IndexedDB: progress lasts only while the tab is open');
    Module.seekwellSavesKept = false;
    Module.seekwellSavesRead = true;
    return;
  }
  FS.mount(IDBFS, {}, '/save');
  addRunDependency('seekwell-saves');
  FS.syncfs(true, function (err) {
    if (err) {
      console.warn('[Browser] the saved game could not be read from the browser\'s storage: ' + err +
                   '; progress lasts only while the tab is open');
      Module.seekwellSavesKept = false;
    }
    Module.seekwellSavesRead = true;
    removeRunDependency('seekwell-saves');
  });
});

// A hidden or closed tab gets no more frames: the game saves now.
(function () {
  function hidden() {
    if (Module['calledRun'] && Module['_seekwell_page_hidden']) Module['_seekwell_page_hidden']();
  }
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') hidden();
  });
  window.addEventListener('pagehide', hidden);
})();
