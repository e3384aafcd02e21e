// The course page's bridge, put in the page's top frame only by the control,
// which sets TOKEN to a secret of the page: a message without it is
// not the page's. The control calls velmoraPage; the movie's FSCommands go
// to the control as messages, after Ruffle's callback has returned, and so
// does each load the page's content policy refuses.
(function () {
  "use strict";
  const TOKEN = "@TOKEN@";
  const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.velmora;
  if (!channel || window.top !== window) return;

  let player = null;
  function post(kind, a, b) {
    channel.postMessage({ token: TOKEN, kind: kind, a: String(a), b: String(b) });
  }
  document.addEventListener("securitypolicyviolation", function (e) {
    post("refused", e.effectiveDirective || e.violatedDirective, e.blockedURI || "");
  });

  const page = {
    // Plays the loader, which loads the course movie (its parameter) into
    // _level0; the movie's relative addresses start from base. Scale mode
    // and menu apply now.
    load: function (loader, parameter, movie, base, scale, menu, publicPath) {
      const ruffle = window.RufflePlayer.newest();
      player = ruffle.createPlayer();
      player.id = "movie";
      document.getElementById("stage").appendChild(player);
      // The player tells a movie it cannot load (a file that is no movie)
      // only by the error screen it shows: its error goes to the control.
      const shadow = player.shadowRoot;
      if (shadow) {
        const watch = new MutationObserver(function () {
          const panic = shadow.getElementById("panic");
          if (!panic) return;
          watch.disconnect();
          const details = panic.querySelector("textarea");
          const found = /Error message: (.*)/.exec(details ? details.value || details.textContent : "");
          post("error", found ? found[1] : "the player stopped", "");
        });
        watch.observe(shadow, { childList: true, subtree: true });
      }
      player.ruffle().addFSCommandHandler(function (command, args) {
        // Never call back into the movie from here: the control answers later.
        post("fscommand", command, args);
        return true;
      });
      const parameters = {};
      parameters[parameter] = movie;
      player.ruffle().load({
        url: loader, parameters: parameters, base: base, scale: scale, menu: menu, contextMenu: menu ? "on" : "off", splashScreen: false,
        allowScriptAccess: true, autoplay: "on", unmuteOverlay: "hidden", letterbox: "off",
        warnOnUnsupportedContent: false, showSwfDownload: false, publicPath: publicPath,
        preferredRenderer: "canvas", logLevel: "error", openUrlMode: "deny"
      }).then(function () { post("loaded", movie, ""); },
              function (e) { post("error", String(e), ""); });
      return "";
    },
    play: function () {
      if (player) player.ruffle().resume();
      return "";
    },
    // A script callback of the movie: "1" and its value, or "0" when there
    // is no callback of that name or it throws.
    call: function (name, args) {
      if (!player || typeof player[name] !== "function") return "0";
      try {
        const value = player[name].apply(player, args);
        return "1" + (value === undefined || value === null ? "" : String(value));
      } catch (e) {
        return "0" + String(e);
      }
    }
  };
  Object.defineProperty(window, "velmoraPage", { value: Object.freeze(page) });
})();
