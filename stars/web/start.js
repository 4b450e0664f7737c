// The worker's first script: it runs the program (stars.js) and tells the
// page what kept it from starting. A WebAssembly module that is missing, cut
// short or refused rejects a promise in the worker, which no error event of
// the page's Worker reports.
"use strict";
self.addEventListener("unhandledrejection", event => {
  const reason = event.reason;
  postMessage({failed: String(reason && reason.message ? reason.message : reason)});
});
try {
  importScripts("stars.js");
} catch (error) {
  postMessage({failed: "stars.js did not load (" + error.message + ")", file: "stars.js"});
}
