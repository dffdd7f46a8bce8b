// JavaScript the game's code links with in the page.
mergeInto(LibraryManager.library, {
  // SDL's audio uses these two, which Debian's emscripten 3.1.6 does not
  // bring in by itself.
  tumbaroo_page_deps__deps: ['$autoResumeAudioContext', '$dynCall'],
  tumbaroo_page_deps: function () {},
});
