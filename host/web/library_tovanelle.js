// Emscripten library additions for the browser build.
mergeInto(LibraryManager.library, {
  // With Asyncify on, Emscripten's fsync waits for IndexedDB, which would unwind through the engine's
  // frames (they are not instrumented). The page keeps the writable folder in storage itself once a
  // file is renamed into place (host.js), so fsync has nothing to wait for: the file is in memory.
  fd_sync__sig: 'ii',
  fd_sync: function(fd) {
    return 0;
  },
});
